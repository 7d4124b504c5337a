// Fatal errors of the picture library, reported with the library's unit
// number and the source line of the failing check.
#pragma once
#include "platform/runtime.h"

namespace pictures {

constexpr uint16_t kPictureLibraryUnit = 0x0003;

// Error numbers besides the DOS codes of a failed file operation.
enum : uint16_t {
  kErrorShortRead = 100,
  kErrorDivisionByZero = 200,
  kErrorOutOfRange = 201,
  kErrorHeapExhausted = 203,
};

[[noreturn]] inline void PictureError(uint16_t code, uint16_t line = __builtin_LINE()) {
  platform::RunError(code, kPictureLibraryUnit, line);
}

}  // namespace pictures
