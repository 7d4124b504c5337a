// Programmable interval timer, 8253/8254: channel 0 drives IRQ 0. Channels
// 1 and 2 accept their programming and do nothing else.
#pragma once
#include <cstdint>
#include <functional>

#include "machine/core/port_device.h"
#include "platform/hw/pc.h"

namespace machine {

class Pit : public PortDevice {
 public:
  // Power-on: channel 0 in mode 3 with divisor 65536, counting from time 0.
  Pit();

  uint8_t In8(uint16_t port, Clocks now) override;
  void Out8(uint16_t port, uint8_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;

  // When channel 0's output next rises (an IRQ 0 edge); ~0 when stopped.
  Clocks NextEdge() const { return nextEdge_; }
  // Consumes the edge at NextEdge() and schedules the following one.
  void TakeEdge() { nextEdge_ += divisor_; }
  // Told whenever a write moves or stops the next edge.
  void SetEdgeListener(std::function<void()> listener) { edgeListener_ = std::move(listener); }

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

  Channel channels_[3];
  uint32_t divisor_ = platform::pc::kPitLargestDivisor;
  Clocks start_ = 0;
  Clocks nextEdge_;
  std::function<void()> edgeListener_;
};

}  // namespace machine
