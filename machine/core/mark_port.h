// The mark device on the port bus: decodes the program's mark writes
// (platform/mark_port.h) and hands each whole mark, stamped with the time of
// its last write, to the listener. A mark begun inside another one (an
// interrupt handler's, between the foreground's writes) is completed first.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "machine/core/port_device.h"

namespace machine {

// Receives the program's marks (platform::TraceMark).
using MarkListener = std::function<void(Clocks now, uint16_t what, uint16_t a, uint16_t b)>;

class MarkPort : public PortDevice {
 public:
  void SetListener(MarkListener listener) { listener_ = std::move(listener); }

  uint8_t In8(uint16_t, Clocks) override { return 0xFF; }
  void Out8(uint16_t, uint8_t, Clocks) override {}  // marks are word writes
  void Out16(uint16_t port, uint16_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;

 private:
  struct Partial {
    uint16_t what;
    uint16_t values[2];
    uint8_t count;
  };
  // Deeper than interrupts nest on the machine; a program that begins more
  // marks than it ends loses the oldest.
  static constexpr unsigned kDepth = 40;

  std::array<Partial, kDepth> open_{};
  unsigned depth_ = 0;
  MarkListener listener_;
};

}  // namespace machine
