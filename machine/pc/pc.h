// The PC every program here runs on: the machine's core with the interval
// timer on its ports, its output wired to the interrupt controller's IRQ 0,
// as on the AT's board. The BIOS's 18.2 Hz tick and a player's timer both
// come from it. Cards and the display are attached beside it (StandardPc).
#pragma once
#include "machine/core/machine.h"
#include "machine/pc/pit.h"

namespace machine {

class Pc : public Machine {
 public:
  explicit Pc(MachineConfig config);

  Pit& Timer() { return timer_; }

 private:
  Pit timer_;
};

}  // namespace machine
