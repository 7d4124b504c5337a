// The DOS build's interrupt entries, shared by the C++ side and the entry
// stubs in interrupt_entry.S.
#pragma once
#include "platform/cpu.h"

// The segment of the program's code, data and stack.
inline uint16_t ProgramSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

extern "C" {
// Handlers entered through the stubs: slot n's stub calls handler n.
extern platform::InterruptHandler brontile_handler_slots[];
// The stubs' offsets in the program's segment, one per slot.
extern const uint16_t brontile_entry_offsets[];
extern const uint16_t brontile_entry_count;
}
