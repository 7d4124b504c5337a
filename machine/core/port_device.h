// A device on the port bus. It claims a range of ports and answers accesses
// at the emulated time they are made.
#pragma once
#include <cstdint>
#include <string>

#include "machine/core/clock.h"

namespace machine {

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  virtual uint8_t In8(uint16_t port, Clocks now) = 0;
  virtual void Out8(uint16_t port, uint8_t value, Clocks now) = 0;
  // 16-bit accesses default to two byte accesses, low port first.
  virtual uint16_t In16(uint16_t port, Clocks now) {
    uint16_t low = In8(port, now);
    return uint16_t(low | (In8(uint16_t(port + 1), now) << 8));
  }
  virtual void Out16(uint16_t port, uint16_t value, Clocks now) {
    Out8(port, uint8_t(value), now);
    Out8(uint16_t(port + 1), uint8_t(value >> 8), now);
  }

  // A note for the port trace, said before the access is applied (a register
  // name, say); empty for none.
  virtual std::string TraceNote(uint16_t port, bool write) const { return {}; }
};

}  // namespace machine
