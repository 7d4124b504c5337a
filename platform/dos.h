// MS-DOS services (interrupt 21h). A call either succeeds (carry clear) with
// its value, or fails with a DOS error code.
#pragma once
#include "platform/far_memory.h"

namespace platform {

// DOS error codes the system reacts to.
enum : uint16_t {
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInsufficientMemory = 8,
  kDosInvalidBlock = 9,
};

// Open access modes (function 3Dh, AL).
enum : uint8_t { kDosReadOnly = 0, kDosWriteOnly = 1, kDosReadWrite = 2 };

// Seek origins (function 42h, AL).
enum : uint8_t { kDosFromStart = 0, kDosFromCurrent = 1, kDosFromEnd = 2 };

struct DosResult {
  uint16_t error;  // 0: success
  uint16_t value;  // handle, byte count or segment; on a refused allocation the largest free block
};

struct DosSeekResult {
  uint16_t error;
  uint32_t position;
};

uint16_t DosGetPsp();                                            // 62h: segment of the PSP
DosResult DosOpen(const char* name, uint8_t access);             // 3Dh: handle
DosResult DosRead(uint16_t handle, FarPtr buffer, uint16_t count);  // 3Fh: bytes read
// 3Fh into the program's own data (DS:DX on a PC): records and tables.
DosResult DosReadData(uint16_t handle, void* buffer, uint16_t count);
DosSeekResult DosSeek(uint16_t handle, uint8_t origin, int32_t offset);  // 42h: new position
DosResult DosClose(uint16_t handle);                             // 3Eh
DosResult DosAllocate(uint16_t paragraphs);                      // 48h: segment of the block
DosResult DosRelease(uint16_t segment);                          // 49h
// 4Ah: a block grown or shrunk in place; refused, value is the largest size it can have.
DosResult DosResize(uint16_t segment, uint16_t paragraphs);
void DosWriteString(const char* text);                           // console output (40h on handle 1)
[[noreturn]] void DosTerminate(uint8_t exitCode);                // 4Ch

}  // namespace platform
