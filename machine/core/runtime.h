// The language runtime linked with the program: its heap inside the
// program's block, byte files over the DOS handles, console lines, the exit
// procedure and the fatal-error report.
#pragma once
#include <cstdint>

#include "platform/runtime.h"

namespace machine {

class Machine;

class Runtime {
 public:
  static constexpr uint32_t kHeapBytes = 65520;

  explicit Runtime(Machine& machine) : machine_(machine) {}

  void Boot();
  platform::FarPtr GetMem(uint16_t size);
  uint32_t HeapFree() const { return heapEnd_ - heapNext_; }

  uint16_t FileOpen(platform::ByteFile& file, const char* name, uint8_t access);
  uint16_t FileSize(platform::ByteFile& file, uint32_t& size);
  uint16_t FilePos(platform::ByteFile& file, uint32_t& position);
  uint16_t FileSeek(platform::ByteFile& file, uint32_t position);
  uint16_t FileRead(platform::ByteFile& file, platform::FarPtr buffer, uint16_t count, uint16_t& got);
  uint16_t FileReadData(platform::ByteFile& file, void* buffer, uint16_t count, uint16_t& got);
  uint16_t FileClose(platform::ByteFile& file);
  void WriteLine(const char* text);

  platform::ExitProc SetExitProc(platform::ExitProc proc);
  // Runs the exit procedure chain once.
  void RunExitProcs();
  [[noreturn]] void RunError(uint16_t code, uint16_t unit, uint16_t line);
  [[noreturn]] void Halt(uint8_t exitCode);

 private:
  Machine& machine_;
  uint32_t heapNext_ = 0;  // linear addresses
  uint32_t heapEnd_ = 0;
  platform::ExitProc exitProc_ = nullptr;
};

}  // namespace machine
