/*
 * Provides the program's heap, files, console lines and shutdown on top of the machine's DOS
 * services. Boot() must run first, as it places the heap in the segment DOS reports; GetMem() then
 * only moves heapNext_ up towards heapEnd_, and nothing is given back. File calls pass DOS error
 * codes through, with 0 for success. RunError() and Halt() both run the exit procedures before
 * ending the program.
 */
#include "machine/core/runtime.h"

#include <cstdio>
#include <string>

#include "machine/core/machine.h"

namespace machine {

void Runtime::Boot() {
  heapNext_ = uint32_t(machine_.DosServices().HeapSegment()) << 4;
  heapEnd_ = heapNext_ + kHeapBytes;
  exitProc_ = nullptr;
}

platform::FarPtr Runtime::GetMem(uint16_t size) {
  // Rounds up to a multiple of 8, so 13 becomes 16. The sum is 32-bit so that sizes near 65535 do
  // not wrap; they fail the limit check below and give 0:0.
  uint32_t bytes = (uint32_t(size) + 7) & ~7u;
  if (heapNext_ + bytes > heapEnd_) return platform::FarPtr{0, 0};
  uint32_t at = heapNext_;
  heapNext_ += bytes;
  // The pointer is normalised: linear 12348h becomes 1234:0008. With so small an offset, even the
  // largest block can be reached without the offset wrapping.
  return platform::FarPtr{uint16_t(at & 15), uint16_t(at >> 4)};
}

uint16_t Runtime::FileOpen(platform::ByteFile& file, const char* name, uint8_t access) {
  platform::DosResult r = machine_.DosServices().Open(name, access);
  // On failure the file record is left untouched.
  if (r.error) return r.error;
  file.handle = r.value;
  file.open = 1;
  return 0;
}

uint16_t Runtime::FileSize(platform::ByteFile& file, uint32_t& size) {
  Dos& dos = machine_.DosServices();
  platform::DosSeekResult here = dos.Seek(file.handle, platform::kDosFromCurrent, 0);
  if (here.error) return here.error;
  platform::DosSeekResult end = dos.Seek(file.handle, platform::kDosFromEnd, 0);
  if (end.error) return end.error;
  // Finding the size moved the position to the end, so it is put back where the caller had it.
  dos.Seek(file.handle, platform::kDosFromStart, int32_t(here.position));
  size = end.position;
  return 0;
}

uint16_t Runtime::FilePos(platform::ByteFile& file, uint32_t& position) {
  platform::DosSeekResult here = machine_.DosServices().Seek(file.handle, platform::kDosFromCurrent, 0);
  position = here.position;
  return here.error;
}

uint16_t Runtime::FileSeek(platform::ByteFile& file, uint32_t position) {
  return machine_.DosServices().Seek(file.handle, platform::kDosFromStart, int32_t(position)).error;
}

uint16_t Runtime::FileRead(platform::ByteFile& file, platform::FarPtr buffer, uint16_t count, uint16_t& got) {
  platform::DosResult r = machine_.DosServices().Read(file.handle, buffer, count);
  // A failed read reports 0 bytes, so got is set on both paths.
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t Runtime::FileReadData(platform::ByteFile& file, void* buffer, uint16_t count, uint16_t& got) {
  platform::DosResult r = machine_.DosServices().ReadData(file.handle, buffer, count);
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t Runtime::FileClose(platform::ByteFile& file) {
  platform::DosResult r = machine_.DosServices().Close(file.handle);
  // The record is marked closed even when DOS returns an error.
  file.open = 0;
  return r.error;
}

void Runtime::WriteLine(const char* text) {
  Dos& dos = machine_.DosServices();
  dos.WriteConsole(text);
  dos.WriteConsole("\r\n");
}

platform::ExitProc Runtime::SetExitProc(platform::ExitProc proc) {
  platform::ExitProc previous = exitProc_;
  exitProc_ = proc;
  return previous;
}

void Runtime::RunExitProcs() {
  // Each procedure may install the one it replaced; run until none is left.
  while (exitProc_) {
    platform::ExitProc proc = exitProc_;
    // Cleared before the call so that the procedure can install the next one. If it calls Halt()
    // itself, the nested run goes on with what is left and does not repeat it.
    exitProc_ = nullptr;
    proc();
  }
}

void Runtime::RunError(uint16_t code, uint16_t unit, uint16_t line) {
  machine_.BeginEnding();
  RunExitProcs();
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.", unsigned(code % 1000), unsigned(unit),
                unsigned(line));
  WriteLine(report);
  // The exit code is one byte, so only the low byte of the error code is kept.
  machine_.EndProgram(code & 0xFF, StopReason::kExited);
}

void Runtime::Halt(uint8_t exitCode) {
  machine_.BeginEnding();
  RunExitProcs();
  machine_.EndProgram(exitCode, StopReason::kExited);
}

}  // namespace machine
