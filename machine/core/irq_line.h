// A device's interrupt request output, wired to an input of the interrupt
// controller by whoever assembles the PC. The PC's lines are edge-triggered:
// raising the line requests the interrupt.
#pragma once
#include "machine/core/pic.h"

namespace machine {

class IrqLine {
 public:
  void WireTo(Pic& controller, unsigned input) {
    controller_ = &controller;
    input_ = input;
  }
  // A line wired to nothing raises nothing, as a card without its jumper.
  void Raise() const {
    if (controller_) controller_->Raise(input_);
  }

 private:
  Pic* controller_ = nullptr;
  unsigned input_ = 0;
};

}  // namespace machine
