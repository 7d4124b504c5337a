// The runtime on a real PC: the heap as one DOS block of 65,520 bytes, byte
// files over DOS handles, console lines, the exit procedure chain, the
// fatal-error report and the Ctrl-C handler. It behaves as the virtual PC's
// runtime does, on DOS calls.
#include "platform/runtime.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos/dos_extra.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/program.h"

namespace platform {

namespace {

constexpr uint16_t kHeapParagraphs = 4095;  // 65,520 bytes
constexpr uint16_t kProgramParagraphs = 0x1000;  // code, data and stack: one segment
constexpr uint8_t kBreakVector = 0x23;
constexpr uint8_t kBreakExitCode = 255;

uint32_t heapNext;  // linear addresses
uint32_t heapEnd;
ExitProc exitProc;
bool ending;

void RunExitProcs() {
  // Each procedure may install the one it replaced; run until none is left.
  while (exitProc) {
    ExitProc proc = exitProc;
    exitProc = nullptr;
    proc();
  }
}

// "Runtime error NNN at UUUU:LLLL."
void FormatReport(char* out, uint16_t code, uint16_t unit, uint16_t line) {
  static const char kHex[] = "0123456789ABCDEF";
  const char* head = "Runtime error ";
  while (*head) *out++ = *head++;
  code = uint16_t(code % 1000);
  *out++ = char('0' + code / 100);
  *out++ = char('0' + code / 10 % 10);
  *out++ = char('0' + code % 10);
  const char* at = " at ";
  while (*at) *out++ = *at++;
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(unit >> shift) & 15];
  *out++ = ':';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(line >> shift) & 15];
  *out++ = '.';
  *out = 0;
}

void StartRuntime() {
  DosResize(DosGetPsp(), kProgramParagraphs);
  DosResult heap = DosAllocate(kHeapParagraphs);
  heapNext = heap.error ? 0 : uint32_t(heap.value) << 4;
  heapEnd = heap.error ? 0 : heapNext + uint32_t(kHeapParagraphs) * 16;
  SetInterruptVector(kBreakVector,
                     FarPtr{uint16_t(reinterpret_cast<unsigned long>(&brontile_break_entry)), ProgramSegment()});
}

}  // namespace

FarPtr HeapGetMem(uint16_t size) {
  uint32_t bytes = (uint32_t(size) + 7) & ~7u;
  if (heapNext + bytes > heapEnd) return FarPtr{0, 0};
  uint32_t at = heapNext;
  heapNext += bytes;
  return FarPtr{uint16_t(at & 15), uint16_t(at >> 4)};
}

uint16_t FileOpen(ByteFile& file, const char* name, uint8_t access) {
  DosResult r = DosOpen(name, access);
  if (r.error) return r.error;
  file.handle = r.value;
  file.open = 1;
  return 0;
}

uint16_t FileSize(ByteFile& file, uint32_t& size) {
  DosSeekResult here = DosSeek(file.handle, kDosFromCurrent, 0);
  if (here.error) return here.error;
  DosSeekResult end = DosSeek(file.handle, kDosFromEnd, 0);
  if (end.error) return end.error;
  DosSeek(file.handle, kDosFromStart, int32_t(here.position));
  size = end.position;
  return 0;
}

uint16_t FilePos(ByteFile& file, uint32_t& position) {
  DosSeekResult here = DosSeek(file.handle, kDosFromCurrent, 0);
  position = here.position;
  return here.error;
}

uint16_t FileSeek(ByteFile& file, uint32_t position) {
  return DosSeek(file.handle, kDosFromStart, int32_t(position)).error;
}

uint16_t FileRead(ByteFile& file, FarPtr buffer, uint16_t count, uint16_t& got) {
  DosResult r = DosRead(file.handle, buffer, count);
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t FileReadData(ByteFile& file, void* buffer, uint16_t count, uint16_t& got) {
  DosResult r = DosReadData(file.handle, buffer, count);
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t FileClose(ByteFile& file) {
  DosResult r = DosClose(file.handle);
  file.open = 0;
  return r.error;
}

void ConsoleWriteLine(const char* text) {
  DosWriteString(text);
  DosWriteString("\r\n");
}

ExitProc SetExitProc(ExitProc proc) {
  ExitProc previous = exitProc;
  exitProc = proc;
  return previous;
}

void RunError(uint16_t code, uint16_t unit, uint16_t line) {
  ending = true;
  RunExitProcs();
  char report[40];
  FormatReport(report, code, unit, line);
  ConsoleWriteLine(report);
  DosTerminate(uint8_t(code));
}

void Halt(uint8_t exitCode) {
  ending = true;
  RunExitProcs();
  DosTerminate(exitCode);
}

void TraceMark(uint16_t, uint16_t, uint16_t) {}

}  // namespace platform

// Ctrl-C seen by DOS during one of its services: the exit procedures stop
// the player, unless the program is already ending.
extern "C" void brontile_break_handler() {
  if (!platform::ending) {
    platform::ending = true;
    platform::RunExitProcs();
  }
  platform::DosTerminate(platform::kBreakExitCode);
}

extern "C" void brontile_start() {
  platform::StartRuntime();
  ProgramMain();
  platform::Halt(0);
}
