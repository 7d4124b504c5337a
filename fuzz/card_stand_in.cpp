/*
 * Models the card's ports as a plain register file plus sample memory. A program selects a voice
 * and a register, then reads or writes the data ports, which reach that register through
 * Selected(). Writes to the two memory address registers also build address_, which says where the
 * next kMemoryData byte lands.
 */
#include "fuzz/card_stand_in.h"

#include "platform/hw/gf1.h"

namespace fuzz {

using namespace platform::gf1;

CardStandIn::CardStandIn(machine::Machine& m, uint16_t basePort, std::vector<uint8_t>& memory)
    : base_(basePort), memory_(memory) {
  m.Bus().Claim(basePort, uint16_t(basePort + kLowPortsLast), this);
  m.Bus().Claim(uint16_t(basePort + kHighPortsFirst), uint16_t(basePort + kHighPortsLast), this);
}

uint8_t CardStandIn::In8(uint16_t port, machine::Clocks now) {
  return uint16_t(port - base_) == kDataHigh ? uint8_t(Selected() >> 8) : 0;
}

uint16_t CardStandIn::In16(uint16_t port, machine::Clocks now) {
  return uint16_t(port - base_) == kData16 ? Selected() : 0;
}

void CardStandIn::Out8(uint16_t port, uint8_t value, machine::Clocks now) {
  switch (uint16_t(port - base_)) {
    case kVoiceSelect: voice_ = value; break;
    case kRegisterSelect: selected_ = value; break;
    case kData16: Selected() = uint16_t((Selected() & 0xFF00) | value); break;
    case kDataHigh:
      Selected() = uint16_t((Selected() & 0x00FF) | value << 8);
      // Replaces bits 16 to 19 and keeps the rest: address 0x01234 with value 0x05 becomes
      // 0x51234.
      if (selected_ == kMemoryAddressHigh) address_ = (address_ & 0xFFFF) | uint32_t(value & 0x0F) << 16;
      break;
    case kMemoryData:
      // The address does not advance after a write, so each new position must be set through the
      // address registers.
      memory_[address_ & (kMemoryBytes - 1)] = value;
      ++sampleWrites_;
      break;
    default: break;
  }
}

void CardStandIn::Out16(uint16_t port, uint16_t value, machine::Clocks now) {
  if (uint16_t(port - base_) != kData16) return PortDevice::Out16(port, value, now);
  Selected() = value;
  if (selected_ == kMemoryAddressLow) address_ = (address_ & 0xF0000) | value;
}

}  // namespace fuzz
