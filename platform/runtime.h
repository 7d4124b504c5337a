// The language runtime the program is linked with: heap, byte files, console
// text, exit procedures, the fatal-error report, the Ctrl-C handler and the
// wait for the display's retrace that paces a DOS program's idling. It is
// part of the program, written once on the DOS services (platform/runtime/),
// and the same on every host; I/O results are returned, and the caller
// decides what is fatal.
#pragma once
#include "platform/far_memory.h"

namespace platform {

// The runtime's start-up, before the program's main: the program's block
// grown to its 64 KB segment and the heap behind it, the exit chain empty,
// the Ctrl-C handler on vector 23h.
void StartRuntime();

// Heap of at most 65,520 bytes, handed out in 8-byte units. Returns a
// normalised far pointer (offset 0..15), or segment 0 when the heap cannot
// supply the block (also when DOS had not the memory for the heap).
FarPtr HeapGetMem(uint16_t size);
inline bool IsNull(FarPtr p) { return p.segment == 0 && p.offset == 0; }
// What the heap can still hand out, and the linear address of its next block.
uint32_t HeapFree();
uint32_t HeapNext();

// An untyped file of single bytes.
struct ByteFile {
  uint16_t handle;
  uint8_t open;
};

// Each returns 0 or the DOS error code.
uint16_t FileOpen(ByteFile& file, const char* name, uint8_t access);
uint16_t FileSize(ByteFile& file, uint32_t& size);
uint16_t FilePos(ByteFile& file, uint32_t& position);
uint16_t FileSeek(ByteFile& file, uint32_t position);
// Reads up to count bytes; the count delivered is left in got.
uint16_t FileRead(ByteFile& file, FarPtr buffer, uint16_t count, uint16_t& got);
// The same into the program's own data.
uint16_t FileReadData(ByteFile& file, void* buffer, uint16_t count, uint16_t& got);
uint16_t FileClose(ByteFile& file);

// One line of text on the console (standard output).
void ConsoleWriteLine(const char* text);

// An exit procedure runs when the program ends, however it ends: normally,
// by a fatal error or by Ctrl-C. Setting one returns the previous one, which
// the new one should call in turn.
typedef void (*ExitProc)();
ExitProc SetExitProc(ExitProc proc);

// Ends the program with a fatal error: exit procedures run, then the report
// "Runtime error NNN at UUUU:LLLL." goes to standard output, and the exit
// code is the error number. The place is the reporting unit and its source line.
[[noreturn]] void RunError(uint16_t code, uint16_t unit, uint16_t line = __builtin_LINE());

// Ends the program normally with an exit code, after the exit procedures.
[[noreturn]] void Halt(uint8_t exitCode);

// Returns at the start of the next vertical retrace, never inside one that
// was already under way: on the virtual PC the poll lets time pass to the
// status's next change.
void WaitRetrace();

// A marker the program leaves for whoever watches the machine (a recorder,
// a test): three writes to the mark ports (platform/mark_port.h), which a
// real PC ignores.
void TraceMark(uint16_t what, uint16_t a, uint16_t b);

// A whole program as a host or the DOS start-up enters it: the runtime
// started, main, then Halt(0).
template <typename Main>
[[noreturn]] void RunProgram(Main&& main) {
  StartRuntime();
  main();
  Halt(0);
}
// The same as an entry to hand to whatever starts programs.
template <typename Main>
auto AsProgram(Main main) {
  return [main] { RunProgram(main); };
}

}  // namespace platform
