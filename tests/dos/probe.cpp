// PROBE.COM, run in DOSBox after the programs under test:
//   PROBE MODE   prints the BIOS video mode;
//   PROBE CLOCK  prints how far the BIOS tick count (0040:006C) moves over
//                two seconds of the CMOS real-time clock, 36 at the standard
//                18.2 Hz: the timer interrupt and its rate are the BIOS's.
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos/dos_extra.h"
#include "platform/dos/program.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace {

uint8_t CmosSeconds() {
  for (;;) {
    platform::Out8(0x70, 0x0A);
    if (platform::In8(0x71) & 0x80) continue;  // an update is under way
    platform::Out8(0x70, 0x00);
    return platform::In8(0x71);
  }
}

void WaitSecondChange() {
  uint8_t start = CmosSeconds();
  while (CmosSeconds() == start) {
  }
}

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
  if (tail[0] != 'C') {
    platform::ConsoleWriteLine("usage: PROBE MODE|CLOCK");
    platform::Halt(1);
  }
  WaitSecondChange();
  uint16_t start = BiosTicks();
  WaitSecondChange();
  WaitSecondChange();
  PrintNumber(uint16_t(BiosTicks() - start));
}
