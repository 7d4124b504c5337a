// Programmable interval timer, 8253/8254: a timed device whose moments are
// channel 0's output edges, each raising its output line (IRQ 0 on a PC).
// Channels 1 and 2 accept their programming and do nothing else.
#pragma once
#include <cstdint>

#include "machine/core/irq_line.h"
#include "machine/core/machine.h"
#include "machine/core/port_device.h"
#include "machine/core/timed_device.h"
#include "platform/hw/pc.h"

namespace machine {

class Pit : public PortDevice, public TimedDevice {
 public:
  // Claims the timer's ports and asks the machine for the moments of its
  // edges. Power-on: channel 0 in mode 3 with divisor 65536, counting from
  // time 0.
  explicit Pit(Machine& machine);

  uint8_t In8(uint16_t port, Clocks now) override;
  void Out8(uint16_t port, uint8_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;

  // Channel 0's next rising edge; kNever while it is stopped.
  Clocks NextNeed() const override { return nextEdge_; }
  // The edge: the output line rises and the next edge is one period on.
  void OnTime(Clocks now) override {
    nextEdge_ += divisor_;
    output_.Raise();
  }

  IrqLine& Output() { return output_; }
  uint32_t Divisor() const { return divisor_; }

 private:
  struct Channel {
    uint8_t access = platform::pc::kPitLowThenHigh;
    uint8_t mode = platform::pc::kPitSquareWave;
    bool writeHigh = false;  // next byte of a low/high write is the high one
    uint8_t lowLatch = 0;
    bool latched = false;
    uint16_t latch = 0;
    bool readHigh = false;
  };

  uint16_t CountAt(Clocks now) const;
  void EdgeMoved() { machine_.NeedMoved(); }

  Machine& machine_;
  IrqLine output_;
  Channel channels_[3];
  uint32_t divisor_ = platform::pc::kPitLargestDivisor;
  Clocks start_ = 0;
  Clocks nextEdge_;
};

}  // namespace machine
