// The ISA port bus: devices claim port ranges; an unclaimed port reads 0xFF
// and ignores writes. Every access can be traced, one line each.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "machine/core/clock.h"
#include "machine/core/port_device.h"

namespace machine {

class PortBus {
 public:
  PortBus();

  void Claim(uint16_t first, uint16_t last, PortDevice* device);

  // Inline: every port access of the program comes through here.
  uint8_t In8(uint16_t port, Clocks now) {
    PortDevice* d = devices_[port];
    uint8_t value = d ? d->In8(port, now) : 0xFF;
    if (trace_) Trace(now, "in8", port, value, d, false);
    return value;
  }
  void Out8(uint16_t port, uint8_t value, Clocks now) {
    PortDevice* d = devices_[port];
    if (trace_) Trace(now, "out8", port, value, d, true);
    if (d) d->Out8(port, value, now);
    else NoteUnclaimedWrite(port);
  }
  uint16_t In16(uint16_t port, Clocks now) {
    PortDevice* d = devices_[port];
    uint16_t value = d ? d->In16(port, now) : 0xFFFF;
    if (trace_) Trace(now, "in16", port, value, d, false);
    return value;
  }
  void Out16(uint16_t port, uint16_t value, Clocks now) {
    PortDevice* d = devices_[port];
    if (trace_) Trace(now, "out16", port, value, d, true);
    if (d) d->Out16(port, value, now);
    else NoteUnclaimedWrite(port);
  }

  // Trace every access to a stream (nullptr stops tracing). Lines read
  // "<microseconds> <in8|out8|in16|out16> 0x<port> 0x<value>[ # note]".
  void SetTrace(std::FILE* out) { trace_ = out; }

  // The first port written to where no device answers, if any: a program
  // driving a card that is not there. Readable from any thread.
  std::optional<uint16_t> FirstUnclaimedWrite() const;

 private:
  void NoteUnclaimedWrite(uint16_t port);

  void Trace(Clocks now, const char* kind, uint16_t port, uint16_t value, PortDevice* device, bool write);

  std::array<PortDevice*, 0x10000> devices_;
  std::FILE* trace_ = nullptr;
  std::atomic<int32_t> firstUnclaimedWrite_{-1};
};

}  // namespace machine
