/*
 * Holds the bus paths that are not inline: claiming ports, remembering the first unclaimed write,
 * and the traced accesses. While a trace stream is set, each inline access hands over to its
 * Traced twin here, which does the same device lookup and prints one line.
 */
#include "machine/core/port_bus.h"

#include <cinttypes>

namespace machine {

void PortBus::Claim(uint16_t first, uint16_t last, PortDevice* device) {
  // The counter is 32 bits wide because a 16-bit one would wrap at FFFFh and never end. A later
  // claim replaces an earlier one, and the device is not owned.
  for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

void PortBus::NoteUnclaimedWrite(uint16_t port) {
  int32_t none = -1;
  // The exchange succeeds only while the value is still -1, so later ports never replace the
  // first.
  firstUnclaimedWrite_.compare_exchange_strong(none, port, std::memory_order_relaxed);
}

std::optional<uint16_t> PortBus::FirstUnclaimedWrite() const {
  int32_t port = firstUnclaimedWrite_.load(std::memory_order_relaxed);
  if (port < 0) return std::nullopt;
  return uint16_t(port);
}

uint8_t PortBus::TracedIn8(uint16_t port, Clocks now) {
  PortDevice* d = devices_[port];
  uint8_t value = d ? d->In8(port, now) : 0xFF;
  Trace(now, "in8", port, value, d, false);
  return value;
}

void PortBus::TracedOut8(uint16_t port, uint8_t value, Clocks now) {
  PortDevice* d = devices_[port];
  // Traced before the device acts, so the note describes the state the write meets.
  Trace(now, "out8", port, value, d, true);
  if (d) d->Out8(port, value, now);
  else NoteUnclaimedWrite(port);
}

uint16_t PortBus::TracedIn16(uint16_t port, Clocks now) {
  PortDevice* d = devices_[port];
  // The first port alone picks the device. If it is unclaimed, the read gives FFFFh even when port
  // + 1 has a device.
  uint16_t value = d ? d->In16(port, now) : 0xFFFF;
  Trace(now, "in16", port, value, d, false);
  return value;
}

void PortBus::TracedOut16(uint16_t port, uint16_t value, Clocks now) {
  PortDevice* d = devices_[port];
  Trace(now, "out16", port, value, d, true);
  if (d) d->Out16(port, value, now);
  else NoteUnclaimedWrite(port);
}

void PortBus::Trace(Clocks now, const char* kind, uint16_t port, uint16_t value, PortDevice* device,
                    bool write) {
  uint64_t tenths = TenthsOfMicroseconds(now);
  // Integer arithmetic gives one decimal: 12345 tenths print as 1234.5.
  std::fprintf(trace_, "%" PRIu64 ".%" PRIu64 " %s 0x%x 0x%x", tenths / 10, tenths % 10, kind, port, value);
  if (device) {
    std::string note = device->TraceNote(port, write);
    if (!note.empty()) std::fprintf(trace_, " # %s", note.c_str());
  }
  std::fputc('\n', trace_);
}

}  // namespace machine
