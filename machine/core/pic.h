// Programmable interrupt controller, 8259A (the master, IRQ 0 to 7 on
// vectors 08h to 0Fh): edge-triggered requests, priority by IRQ number,
// non-specific end of interrupt, and the mask register.
#pragma once
#include <bit>
#include <cstdint>

#include "machine/core/port_device.h"
#include "platform/hw/pc.h"

namespace machine {

class Pic : public PortDevice {
 public:
  uint8_t In8(uint16_t port, Clocks now) override;
  void Out8(uint16_t port, uint8_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;

  void Raise(unsigned irq) { irr_ |= uint8_t(1u << irq); }
  // An interrupt the processor would take now: a requested, unmasked IRQ of
  // higher priority than every one in service.
  bool HasDeliverable() const { return Deliverable() >= 0; }
  // The processor's acknowledge: the request moves to in-service; returns its vector.
  uint8_t Acknowledge();

 private:
  // The highest-priority pending IRQ, unless it or one above it is in service.
  int Deliverable() const {
    const unsigned pending = irr_ & ~imr_ & 0xFFu;
    if (pending == 0) return -1;
    const int irq = std::countr_zero(pending);
    return (isr_ & ((2u << irq) - 1)) ? -1 : irq;
  }

  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  bool readIsr_ = false;
  uint8_t initStep_ = 0;  // inside an ICW1..ICW4 sequence
};

}  // namespace machine
