/*
 * Nothing here ticks: channel 0's count is worked out on demand from its divisor and the time its
 * period started. A control word stops the channel, and the count bytes that follow restart it
 * with a new next edge. Both changes are announced through EdgeMoved, because the machine learns
 * the edge from NextNeed.
 */
#include "machine/pc/pit.h"

namespace machine {

namespace {

using namespace platform::pc;

}  // namespace

Pit::Pit(Machine& machine) : machine_(machine), nextEdge_(kPitLargestDivisor) {
  machine_.Bus().Claim(kPitCounter0Port, kPitControlPort, this);
  machine_.AddTimedDevice(this, Moment::kExact);
}

uint16_t Pit::CountAt(Clocks now) const {
  if (nextEdge_ == kNever || now < start_) return uint16_t(divisor_);
  // Mode 3 counts down by two twice per period; a plain count-down is close
  // enough for a program that reads the counter.
  uint32_t elapsed = uint32_t((now - start_) % divisor_);
  // Runs from divisor_ down to 1: with divisor 1000, 2300 clocks after the start give elapsed 300
  // and count 700. A full count of 65536 wraps to 0 in 16 bits.
  return uint16_t(divisor_ - elapsed);
}

uint8_t Pit::In8(uint16_t port, Clocks now) {
  if (port == kPitControlPort) return 0xFF;
  Channel& c = channels_[port - kPitCounter0Port];
  uint16_t value = c.latched ? c.latch : (port == kPitCounter0Port ? CountAt(now) : 0);
  uint8_t result;
  if (c.access == kPitLowByte) {
    result = uint8_t(value);
    c.latched = false;
  } else if (c.access == kPitHighByte) {
    result = uint8_t(value >> 8);
    c.latched = false;
  } else {
    result = c.readHigh ? uint8_t(value >> 8) : uint8_t(value);
    // The latch is held until its high byte is read, so both halves come from one count.
    if (c.readHigh) c.latched = false;
    c.readHigh = !c.readHigh;
  }
  return result;
}

void Pit::Out8(uint16_t port, uint8_t value, Clocks now) {
  if (port == kPitControlPort) {
    unsigned channel = value >> kPitCounterShift;
    if (channel == kPitReadBack) return;  // not used here
    Channel& c = channels_[channel];
    unsigned access = (value >> kPitAccessShift) & 3;
    // Latching returns early, so the programmed access and mode stay in force.
    if (access == kPitLatchCount) {
      c.latch = channel == 0 ? CountAt(now) : 0;
      c.latched = true;
      c.readHigh = false;
      return;
    }
    c.access = uint8_t(access);
    c.mode = (value >> kPitModeShift) & 7;
    c.writeHigh = false;
    c.readHigh = false;
    // A control word stops the counter until its new count is written.
    if (channel == 0) {
      nextEdge_ = kNever;
      EdgeMoved();
    }
    return;
  }
  unsigned channel = port - kPitCounter0Port;
  Channel& c = channels_[channel];
  uint32_t count;
  if (c.access == kPitLowThenHigh) {
    if (!c.writeHigh) {
      c.lowLatch = value;
      c.writeHigh = true;
      return;
    }
    c.writeHigh = false;
    count = c.lowLatch | (uint32_t(value) << 8);
  } else {
    count = c.access == kPitLowByte ? value : uint32_t(value) << 8;
  }
  if (channel != 0) return;
  // A count of 0 stands for the largest divisor. Low byte 0xA9 then high byte 0x04 give 0x04A9, an
  // edge 1193 clocks from now.
  divisor_ = count == 0 ? kPitLargestDivisor : count;
  start_ = now;
  nextEdge_ = now + divisor_;
  EdgeMoved();
}

std::string Pit::TraceNote(uint16_t port, bool write) const {
  if (port == kPitControlPort) return write ? "pit mode" : "";
  return "pit channel " + std::to_string(port - kPitCounter0Port);
}

}  // namespace machine
