// PROBE.COM, run in DOSBox after the programs under test:
//   PROBE MODE   prints the BIOS video mode;
//   PROBE CLOCK  prints how far the BIOS tick count (0040:006C) moves over
//                140 vertical retraces of the text mode's 70.086 Hz (2.00 s
//                of emulated time, whatever the host's load): 36 or 37 at
//                the standard 18.2 Hz, so the timer divides by 65,536 again
//                and the BIOS's handler counts its interrupts;
//   PROBE VECTOR prints vector 08h's segment and offset, one a line.
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos/dos_extra.h"
#include "platform/dos/program.h"
#include "platform/hw/pc.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace pc = platform::pc;

namespace {

uint16_t BiosTicks() {
  platform::DisableInterrupts();
  uint16_t ticks = platform::PeekWord(platform::MakeFar(0x0040, 0x006C));
  platform::EnableInterrupts();
  return ticks;
}

void PrintNumber(uint16_t value) {
  char text[8];
  char* end = text + sizeof text - 1;
  *end = 0;
  do {
    *--end = char('0' + value % 10);
    value = uint16_t(value / 10);
  } while (value);
  platform::ConsoleWriteLine(end);
}

}  // namespace

void ProgramMain() {
  char tail[16];
  platform::DosCommandTail(tail, sizeof tail);
  if (tail[0] == 'M') {
    PrintNumber(platform::BiosGetVideoMode());
    return;
  }
  if (tail[0] == 'V') {
    platform::FarPtr timer = platform::GetInterruptVector(pc::kTimerVector);
    PrintNumber(timer.segment);
    PrintNumber(timer.offset);
    return;
  }
  if (tail[0] != 'C') {
    platform::ConsoleWriteLine("usage: PROBE MODE|CLOCK|VECTOR");
    platform::Halt(1);
  }
  platform::WaitRetrace();
  uint16_t start = BiosTicks();
  for (int n = 0; n < 140; ++n) platform::WaitRetrace();
  PrintNumber(uint16_t(BiosTicks() - start));
}
