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
  uint8_t In8(uint16_t port, Clocks now) { return Access<uint8_t, false>(port, 0, now); }
  void Out8(uint16_t port, uint8_t value, Clocks now) { Access<uint8_t, true>(port, value, now); }
  uint16_t In16(uint16_t port, Clocks now) { return Access<uint16_t, false>(port, 0, now); }
  void Out16(uint16_t port, uint16_t value, Clocks now) { Access<uint16_t, true>(port, value, now); }

  // Trace every access to a stream (nullptr stops tracing). Lines read
  // "<microseconds> <in8|out8|in16|out16> 0x<port> 0x<value>[ # note]".
  void SetTrace(std::FILE* out) { trace_ = out; }

  // The first port written to where no device answers, if any: a program
  // driving a card that is not there. Readable from any thread.
  std::optional<uint16_t> FirstUnclaimedWrite() const;

 private:
  // One access of either width and direction: a write returns the value
  // written, a read what the device answers (all ones where none does).
  template <typename Value, bool kWrite>
  Value Access(uint16_t port, Value value, Clocks now) {
    if (trace_) [[unlikely]]
      return TracedAccess<Value, kWrite>(port, value, now);
    return Reach<Value, kWrite>(devices_[port], port, value, now);
  }
  template <typename Value, bool kWrite>
  Value TracedAccess(uint16_t port, Value value, Clocks now);
  template <typename Value, bool kWrite>
  Value Reach(PortDevice* d, uint16_t port, Value value, Clocks now) {
    if (!d) {
      if constexpr (kWrite) NoteUnclaimedWrite(port);
      return Value(~Value(0));
    }
    if constexpr (!kWrite) {
      if constexpr (sizeof(Value) == 1) return d->In8(port, now);
      else return d->In16(port, now);
    } else {
      if constexpr (sizeof(Value) == 1) d->Out8(port, value, now);
      else d->Out16(port, value, now);
      return value;
    }
  }
  void NoteUnclaimedWrite(uint16_t port);
  void Trace(Clocks now, const char* kind, uint16_t port, uint16_t value, PortDevice* device, bool write);

  ZeroedArray<PortDevice*> devices_{0x10000};  // all null: unclaimed
  std::FILE* trace_ = nullptr;
  std::atomic<int32_t> firstUnclaimedWrite_{-1};
};

}  // namespace machine
