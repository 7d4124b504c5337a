/*
 * Holds what the bus keeps out of its inline path: filling the device table, remembering a write
 * nobody answered, and tracing. A traced access still goes through Reach, so the device is driven
 * as in an untraced one.
 */
#include "machine/core/port_bus.h"

#include <cinttypes>

namespace machine {

void PortBus::Claim(uint16_t first, uint16_t last, PortDevice* device) {
  // The counter is 32 bits wide so that it can pass a last of 0xFFFF; 16 bits would wrap to 0 and
  // loop forever.
  for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

void PortBus::NoteUnclaimedWrite(uint16_t port) {
  int32_t none = -1;
  // Succeeds only while the stored value is still -1, so later ports never replace the first.
  firstUnclaimedWrite_.compare_exchange_strong(none, port, std::memory_order_relaxed);
}

std::optional<uint16_t> PortBus::FirstUnclaimedWrite() const {
  int32_t port = firstUnclaimedWrite_.load(std::memory_order_relaxed);
  if (port < 0) return std::nullopt;
  return uint16_t(port);
}

// A write is traced before the device takes it, a read once it has answered.
template <typename Value, bool kWrite>
Value PortBus::TracedAccess(uint16_t port, Value value, Clocks now) {
  PortDevice* d = devices_[port];
  const char* kind = sizeof(Value) == 1 ? (kWrite ? "out8" : "in8") : (kWrite ? "out16" : "in16");
  if constexpr (kWrite) Trace(now, kind, port, value, d, true);
  value = Reach<Value, kWrite>(d, port, value, now);
  if constexpr (!kWrite) Trace(now, kind, port, value, d, false);
  return value;
}

// The header's inline Access calls these from other source files, which need the four instances to
// link.
template uint8_t PortBus::TracedAccess<uint8_t, false>(uint16_t, uint8_t, Clocks);
template uint8_t PortBus::TracedAccess<uint8_t, true>(uint16_t, uint8_t, Clocks);
template uint16_t PortBus::TracedAccess<uint16_t, false>(uint16_t, uint16_t, Clocks);
template uint16_t PortBus::TracedAccess<uint16_t, true>(uint16_t, uint16_t, Clocks);

void PortBus::Trace(Clocks now, const char* kind, uint16_t port, uint16_t value, PortDevice* device,
                    bool write) {
  // For example, 12345 tenths print as 1234.5.
  uint64_t tenths = TenthsOfMicroseconds(now);
  std::fprintf(trace_, "%" PRIu64 ".%" PRIu64 " %s 0x%x 0x%x", tenths / 10, tenths % 10, kind, port, value);
  if (device) {
    std::string note = device->TraceNote(port, write);
    if (!note.empty()) std::fprintf(trace_, " # %s", note.c_str());
  }
  std::fputc('\n', trace_);
}

}  // namespace machine
