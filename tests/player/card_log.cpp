/*
 * Records the port accesses that player code makes and builds the list a test expects, so that the
 * two can be compared step by step. CardLog answers in place of the card's ports and appends each
 * access to its log; CardSequence collects the same kind of record through chained calls that add
 * the base port to a card offset. SameAccesses then walks both lists and describes the first
 * difference, so order and count matter as much as ports and written values.
 */
#include "tests/player/card_log.h"

#include <algorithm>
#include <cstdio>

namespace player_test {

std::string Describe(const PortAccess& a) {
  const char* kind = a.kind == PortAccess::kOut8 ? "out8" : a.kind == PortAccess::kOut16 ? "out16"
                   : a.kind == PortAccess::kIn8  ? "in8"  : "in16";
  char text[48];
  std::snprintf(text, sizeof text, "%s 0x%x 0x%x", kind, a.port, a.value);
  return text;
}

uint8_t CardLog::In8(uint16_t port) {
  log.push_back({PortAccess::kIn8, port, 0});
  return 0;
}

void CardLog::Out8(uint16_t port, uint8_t value) {
  log.push_back({PortAccess::kOut8, port, value});
  // The mask drops the middle digit of the base, so the register select port is recognised for
  // bases of the form 0x2x0: 0x323 and 0x343 both give 0x303. In16 depends on the value kept here
  // to know which half of the location is asked for.
  if ((port & 0xF0F) == 0x303) selected_ = value;
}

uint16_t CardLog::In16(uint16_t port) {
  uint16_t value = selected_ == (gf1::kReadSelect | gf1::kCurrentHigh) ? locationHigh
                 : selected_ == (gf1::kReadSelect | gf1::kCurrentLow)  ? locationLow
                                                                       : 0;
  log.push_back({PortAccess::kIn16, port, value});
  return value;
}

void CardLog::Out16(uint16_t port, uint16_t value) {
  log.push_back({PortAccess::kOut16, port, value});
}

CardSequence& CardSequence::Select(uint8_t voice) { return Out(gf1::kVoiceSelect, voice); }

CardSequence& CardSequence::Reg8(uint8_t reg, uint8_t value) {
  return Out(gf1::kRegisterSelect, reg).Out(gf1::kDataHigh, value);
}

CardSequence& CardSequence::Reg16(uint8_t reg, uint16_t value) {
  Out(gf1::kRegisterSelect, reg);
  accesses_.push_back({PortAccess::kOut16, uint16_t(base_ + gf1::kData16), value});
  return *this;
}

// Unlike Read16, this sends the register number unchanged, so a caller must pass it with any read
// offset already added.
CardSequence& CardSequence::Read8(uint8_t reg) { return Out(gf1::kRegisterSelect, reg).In(gf1::kDataHigh); }

CardSequence& CardSequence::Read16(uint8_t reg) {
  Out(gf1::kRegisterSelect, uint8_t(reg + gf1::kReadSelect));
  accesses_.push_back({PortAccess::kIn16, uint16_t(base_ + gf1::kData16), 0});
  return *this;
}

CardSequence& CardSequence::Settle() {
  for (int i = 0; i < 6; ++i) In(gf1::kMixControl);
  return *this;
}

CardSequence& CardSequence::Location(uint8_t high, uint32_t address) {
  // For address 0xABCDE the first word is 0x1579 and the second 0x5E << 9 = 0xBC00, written to
  // register high + 1.
  Reg16(high, uint16_t((address & 0xFFFFF) >> 7));
  return Reg16(uint8_t(high + 1), uint16_t((address & 0x7F) << 9));
}

CardSequence& CardSequence::SampleByte(uint32_t address, uint8_t value) {
  Reg16(gf1::kMemoryAddressLow, uint16_t(address));
  Reg8(gf1::kMemoryAddressHigh, uint8_t(address >> 16));
  return Out(gf1::kMemoryData, value);
}

CardSequence& CardSequence::Out(uint16_t offset, uint8_t value) {
  accesses_.push_back({PortAccess::kOut8, uint16_t(base_ + offset), value});
  return *this;
}

CardSequence& CardSequence::In(uint16_t offset) {
  accesses_.push_back({PortAccess::kIn8, uint16_t(base_ + offset), 0});
  return *this;
}

::testing::AssertionResult SameAccesses(const std::vector<PortAccess>& expected,
                                        const std::vector<PortAccess>& actual) {
  size_t n = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (!(expected[i] == actual[i]))
      return ::testing::AssertionFailure() << "access " << i << ": expected " << Describe(expected[i]) << ", got "
                                           << Describe(actual[i]);
  // The common part matched, so n is the index of the first extra access in the longer list.
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << expected.size() << " accesses expected, " << actual.size()
                                         << " made; first extra: "
                                         << Describe(expected.size() > n ? expected[n] : actual[n]);
  return ::testing::AssertionSuccess();
}

}  // namespace player_test
