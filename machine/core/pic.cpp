/*
 * Carries an interrupt from request to end of interrupt. Acknowledge() moves the deliverable IRQ
 * from irr_ to isr_, where it holds back itself and all lower priorities until an EOI written
 * through Out8() clears its bit.
 */
#include "machine/core/pic.h"

namespace machine {

uint8_t Pic::Acknowledge() {
  int irq = Deliverable();
  // Returns 0Fh without setting an in-service bit, so no EOI is needed to unblock later requests.
  if (irq < 0) return kVectorBase + 7;  // spurious
  irr_ &= uint8_t(~(1u << irq));
  isr_ |= uint8_t(1u << irq);
  return uint8_t(kVectorBase + irq);
}

uint8_t Pic::In8(uint16_t port, Clocks) {
  if (port == 0x21) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::Out8(uint16_t port, uint8_t value, Clocks) {
  if (port == 0x21) {
    if (initStep_ > 0) {
      // ICW2..ICW4: the machine keeps the standard PC set-up.
      if (++initStep_ > 3) initStep_ = 0;
      return;
    }
    imr_ = value;
    return;
  }
  if (value & 0x10) {  // ICW1
    // The next three writes to port 21h are swallowed as the step goes 2, 3 and back to 0; only
    // then does a write set the mask again.
    initStep_ = 1;
    irr_ = isr_ = imr_ = 0;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3
    if (value & 0x02) readIsr_ = value & 0x01;
    return;
  }
  // OCW2
  unsigned command = value >> 5;
  if (command == 1) {  // non-specific EOI: clear the highest priority in service
    for (int irq = 0; irq < 8; ++irq) {
      if (isr_ & (1u << irq)) {
        isr_ &= uint8_t(~(1u << irq));
        break;
      }
    }
  } else if (command == 3) {  // specific EOI
    isr_ &= uint8_t(~(1u << (value & 7)));
  }
}

std::string Pic::TraceNote(uint16_t port, bool write) const {
  if (port == 0x21) return "pic mask";
  return write ? "pic command" : "pic status";
}

}  // namespace machine
