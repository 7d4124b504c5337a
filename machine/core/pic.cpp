/*
 * Moves each interrupt request through bit sets with one bit per IRQ: Acknowledge shifts it from
 * irr_ to isr_, and an end-of-interrupt command clears it there, letting equal and lower
 * priorities through again.
 */
#include "machine/core/pic.h"

namespace machine {

using namespace platform::pc;

uint8_t Pic::Acknowledge() {
  int irq = Deliverable();
  // No isr_ bit is set on this path, so no end of interrupt is owed for it.
  if (irq < 0) return kIrqVectorBase + 7;  // spurious
  irr_ &= uint8_t(~(1u << irq));
  isr_ |= uint8_t(1u << irq);
  return uint8_t(kIrqVectorBase + irq);
}

uint8_t Pic::In8(uint16_t port, Clocks) {
  if (port == kPicDataPort) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::Out8(uint16_t port, uint8_t value, Clocks) {
  if (port == kPicDataPort) {
    // ICW1 sets the step to 1 and the third data write returns it to 0; none of the three reaches
    // the mask.
    if (initStep_ > 0) {
      // ICW2..ICW4: the machine keeps the standard PC set-up.
      if (++initStep_ > 3) initStep_ = 0;
      return;
    }
    imr_ = value;
    return;
  }
  if (value & kPicIcw1) {
    initStep_ = 1;
    irr_ = isr_ = imr_ = 0;
    return;
  }
  if ((value & kPicOcw3Mask) == kPicOcw3) {
    if (value & kPicOcw3ReadRegister) readIsr_ = value & kPicOcw3ReadIsr;
    return;
  }
  // OCW2
  unsigned command = value >> kPicOcw2CommandShift;
  if (command == kPicNonSpecificEoiCommand) {  // clears the highest priority in service
    for (unsigned irq = 0; irq < kPicIrqs; ++irq) {
      if (isr_ & (1u << irq)) {
        isr_ &= uint8_t(~(1u << irq));
        break;
      }
    }
  } else if (command == kPicSpecificEoiCommand) {
    isr_ &= uint8_t(~(1u << (value & 7)));
  }
}

std::string Pic::TraceNote(uint16_t port, bool write) const {
  if (port == kPicDataPort) return "pic mask";
  return write ? "pic command" : "pic status";
}

}  // namespace machine
