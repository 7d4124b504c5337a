/*
 * Maps a register number to a fixed string through one switch, which Gf1::TraceNote uses to label
 * data port accesses; the strings are literals, so callers keep the pointer without freeing it.
 */
#include "machine/gf1/register_names.h"

namespace machine::gf1 {

const char* RegisterName(uint8_t reg) {
  // Folds just the sixteen read numbers, so 0x89 becomes 0x09, while 0xC1 stays as it is and ends
  // at the default.
  if (reg >= 0x80 && reg <= 0x8F) reg &= 0x7F;
  switch (reg) {
    case 0x00: return "voice control";
    case 0x01: return "frequency control";
    case 0x02: return "start location high";
    case 0x03: return "start location low";
    case 0x04: return "end location high";
    case 0x05: return "end location low";
    case 0x06: return "volume ramp rate";
    case 0x07: return "volume ramp start";
    case 0x08: return "volume ramp end";
    case 0x09: return "current volume";
    case 0x0A: return "current location high";
    case 0x0B: return "current location low";
    case 0x0C: return "pan position";
    case 0x0D: return "volume control";
    case 0x0E: return "active voices";
    case 0x0F: return "interrupt source";
    case 0x41: return "DMA control";
    case 0x42: return "DMA start address";
    case 0x43: return "sample memory address low";
    case 0x44: return "sample memory address high";
    case 0x45: return "timer control";
    case 0x46: return "timer 1 count";
    case 0x47: return "timer 2 count";
    case 0x48: return "sampling frequency";
    case 0x49: return "sampling control";
    case 0x4B: return "joystick trim";
    case 0x4C: return "reset";
    // Gaps such as 0x40 and 0x4A land here too; TraceNote tests for null and prints the bare
    // number.
    default: return nullptr;
  }
}

}  // namespace machine::gf1
