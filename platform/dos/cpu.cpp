// The interrupt flag, the vector table at 0000:0000, and the handlers'
// entries (interrupt_entry.S).
#include "platform/cpu.h"

#include "platform/dos/interrupts.h"
#include "platform/runtime.h"

namespace platform {

namespace {
constexpr uint16_t kUnitPlatform = 0x0001;
constexpr uint16_t kTooManyHandlers = 204;
}  // namespace

void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
void EnableInterrupts() { asm volatile("sti" ::: "memory"); }

FarPtr HandlerAddress(InterruptHandler handler) {
  uint16_t slot = 0;
  while (slot < brontile_entry_count && brontile_handler_slots[slot] && brontile_handler_slots[slot] != handler)
    ++slot;
  if (slot == brontile_entry_count) RunError(kTooManyHandlers, kUnitPlatform);
  brontile_handler_slots[slot] = handler;
  return FarPtr{brontile_entry_offsets[slot], ProgramSegment()};
}

FarPtr GetInterruptVector(uint8_t number) {
  FarPtr entry{uint16_t(4 * number), 0};
  return FarPtr{PeekWord(entry), PeekWord(FarPtr{uint16_t(entry.offset + 2), 0})};
}

void SetInterruptVector(uint8_t number, FarPtr handler) {
  // The two words change together: no interrupt may see half a vector.
  uint32_t flags;
  asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
  PokeWord(FarPtr{uint16_t(4 * number), 0}, handler.offset);
  PokeWord(FarPtr{uint16_t(4 * number + 2), 0}, handler.segment);
  asm volatile("pushl %0\n\tpopfl" : : "r"(flags) : "memory", "cc");
}

void ChainInterrupt(FarPtr handler) {
  // As the CPU enters an interrupt: flags pushed, interrupts off, a far call
  // that the handler's IRET returns from. Every register is kept for the
  // compiled code around it.
  asm volatile(
      "pushal\n\tpushw %%ds\n\tpushw %%es\n\tpushw %%fs\n\tpushw %%gs\n\t"
      "pushfw\n\tcli\n\tlcallw *(%0)\n\t"
      "popw %%gs\n\tpopw %%fs\n\tpopw %%es\n\tpopw %%ds\n\tpopal"
      :
      : "r"(&handler)
      : "memory", "cc");
}

}  // namespace platform
