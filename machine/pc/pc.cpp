/*
 * Wires the machine's timer output to its interrupt controller.
 */
#include "machine/pc/pc.h"

#include "platform/hw/pc.h"

namespace machine {

// Machine is fully built before timer_ takes *this.
Pc::Pc(MachineConfig config) : Machine(std::move(config)), timer_(*this) {
  timer_.Output().WireTo(InterruptController(), platform::pc::kTimerIrq);
}

}  // namespace machine
