// How the program ends: the exit procedure chain, the fatal-error report,
// Halt, and the Ctrl-C handler DOS enters through vector 23h.
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/runtime/start.h"

namespace platform {

namespace {

constexpr uint8_t kBreakVector = 0x23;
constexpr uint8_t kBreakExitCode = 255;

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

// Ctrl-C seen by DOS during one of its services: the exit procedures stop
// the player, then the program ends. A program already on its way out goes
// on with it: returning lets DOS carry on with the call.
void BreakHandler() {
  if (ending) return;
  ending = true;
  RunExitProcs();
  DosTerminate(kBreakExitCode);
}

}  // namespace

void StartProgramEnd() {
  exitProc = nullptr;
  ending = false;
  SetInterruptVector(kBreakVector, HandlerAddress(BreakHandler));
}

void StartRuntime() {
  StartHeap();
  StartProgramEnd();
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

}  // namespace platform
