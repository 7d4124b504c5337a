/*
 * Models the timer without ticking it: the current count and the next channel 0 edge are worked
 * out from the time of the last programming. A control word on port 43h sets the byte access and,
 * for channel 0, stops the edges; the count written next sets divisor_, start_ and nextEdge_ and
 * tells the listener. TakeEdge() then moves nextEdge_ on by one period at a time.
 */
#include "machine/core/pit.h"

namespace machine {

namespace {
constexpr Clocks kStopped = ~Clocks(0);
}

Pit::Pit() : nextEdge_(65536) {}

uint16_t Pit::CountAt(Clocks now) const {
  if (nextEdge_ == kStopped || now < start_) return uint16_t(divisor_);
  // Mode 3 counts down by two twice per period; a plain count-down is close
  // enough for a program that reads the counter.
  uint32_t elapsed = uint32_t((now - start_) % divisor_);
  // With divisor 1000, a read 250 clocks after start_ gives 750. A count of 65536 narrows to 0.
  return uint16_t(divisor_ - elapsed);
}

uint8_t Pit::In8(uint16_t port, Clocks now) {
  if (port == 0x43) return 0xFF;
  Channel& c = channels_[port - 0x40];
  uint16_t value = c.latched ? c.latch : (port == 0x40 ? CountAt(now) : 0);
  uint8_t result;
  if (c.access == 1) {
    result = uint8_t(value);
    c.latched = false;
  } else if (c.access == 2) {
    result = uint8_t(value >> 8);
    c.latched = false;
  } else {
    result = c.readHigh ? uint8_t(value >> 8) : uint8_t(value);
    // In low/high access a latched count must serve both reads, so it is released only after the
    // high byte.
    if (c.readHigh) c.latched = false;
    c.readHigh = !c.readHigh;
  }
  return result;
}

void Pit::Out8(uint16_t port, uint8_t value, Clocks now) {
  if (port == 0x43) {
    unsigned channel = value >> 6;
    if (channel == 3) return;  // read-back command: not used here
    Channel& c = channels_[channel];
    unsigned access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      c.latch = channel == 0 ? CountAt(now) : 0;
      c.latched = true;
      c.readHigh = false;
      return;
    }
    c.access = uint8_t(access);
    c.mode = (value >> 1) & 7;
    c.writeHigh = false;
    c.readHigh = false;
    // A control word stops the counter until its new count is written.
    if (channel == 0) {
      nextEdge_ = kStopped;
      // nextEdge_ is changed before the call, so a listener that asks NextEdge() gets the new
      // value.
      if (edgeListener_) edgeListener_();
    }
    return;
  }
  unsigned channel = port - 0x40;
  Channel& c = channels_[channel];
  uint32_t count;
  if (c.access == 3) {
    if (!c.writeHigh) {
      c.lowLatch = value;
      c.writeHigh = true;
      return;
    }
    c.writeHigh = false;
    count = c.lowLatch | (uint32_t(value) << 8);
  } else {
    count = c.access == 1 ? value : uint32_t(value) << 8;
  }
  // Channels 1 and 2 go through the byte pairing above, but their count is dropped.
  if (channel != 0) return;
  // 65536 does not fit in the two bytes, so a count of 0 stands for it.
  divisor_ = count == 0 ? 65536 : count;
  start_ = now;
  nextEdge_ = now + divisor_;
  if (edgeListener_) edgeListener_();
}

std::string Pit::TraceNote(uint16_t port, bool write) const {
  if (port == 0x43) return write ? "pit mode" : "";
  return "pit channel " + std::to_string(port - 0x40);
}

}  // namespace machine
