// The ISA port bus: devices claim port ranges; an unclaimed port reads 0xFF
// and ignores writes. Every access can be traced, one line each.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "machine/core/clock.h"
#include "machine/core/port_device.h"
#include "machine/core/zeroed_array.h"

namespace machine {

class PortBus {
 public:
  void Claim(uint16_t first, uint16_t last, PortDevice* device);

  // Inline: every port access of the program comes through here. A traced
  // access takes a way of its own, so that the common one ends in the
  // device's call.
  uint8_t In8(uint16_t port, Clocks now) {
    if (trace_) [[unlikely]]
      return TracedIn8(port, now);
    PortDevice* d = devices_[port];
    return d ? d->In8(port, now) : 0xFF;
  }
  void Out8(uint16_t port, uint8_t value, Clocks now) {
    if (trace_) [[unlikely]]
      return TracedOut8(port, value, now);
    PortDevice* d = devices_[port];
    if (d) return d->Out8(port, value, now);
    NoteUnclaimedWrite(port);
  }
  uint16_t In16(uint16_t port, Clocks now) {
    if (trace_) [[unlikely]]
      return TracedIn16(port, now);
    PortDevice* d = devices_[port];
    return d ? d->In16(port, now) : 0xFFFF;
  }
  void Out16(uint16_t port, uint16_t value, Clocks now) {
    if (trace_) [[unlikely]]
      return TracedOut16(port, value, now);
    PortDevice* d = devices_[port];
    if (d) return d->Out16(port, value, now);
    NoteUnclaimedWrite(port);
  }

  // Trace every access to a stream (nullptr stops tracing). Lines read
  // "<microseconds> <in8|out8|in16|out16> 0x<port> 0x<value>[ # note]".
  void SetTrace(std::FILE* out) { trace_ = out; }

  // The first port written to where no device answers, if any: a program
  // driving a card that is not there. Readable from any thread.
  std::optional<uint16_t> FirstUnclaimedWrite() const;

 private:
  void NoteUnclaimedWrite(uint16_t port);
  uint8_t TracedIn8(uint16_t port, Clocks now);
  void TracedOut8(uint16_t port, uint8_t value, Clocks now);
  uint16_t TracedIn16(uint16_t port, Clocks now);
  void TracedOut16(uint16_t port, uint16_t value, Clocks now);

  void Trace(Clocks now, const char* kind, uint16_t port, uint16_t value, PortDevice* device, bool write);

  ZeroedArray<PortDevice*> devices_{0x10000};  // all null: unclaimed
  std::FILE* trace_ = nullptr;
  std::atomic<int32_t> firstUnclaimedWrite_{-1};
};

}  // namespace machine
