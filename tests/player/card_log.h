// The card's port accesses as the player's tests see them: one access, the
// log of a run, the sequence a piece of player code is expected to make.
// Nothing here knows the virtual PC.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hw/gf1.h"

namespace player_test {

namespace gf1 = platform::gf1;

// One port access as the bus saw it. Read values are not compared.
struct PortAccess {
  enum Kind : char { kOut8 = 'o', kOut16 = 'O', kIn8 = 'i', kIn16 = 'I' };
  Kind kind;
  uint16_t port;
  uint16_t value;
  bool operator==(const PortAccess& o) const {
    return kind == o.kind && port == o.port && (kind == kIn8 || kind == kIn16 || value == o.value);
  }
};
std::string Describe(const PortAccess& a);

// Records every access to the card's ports; a 16-bit read of the current
// location answers with the location the test has set. The virtual PC's
// recorder (PortRecorder) and the player's unit tests' binding both keep one.
class CardLog {
 public:
  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);

  std::vector<PortAccess> log;
  uint16_t locationHigh = 0;
  uint16_t locationLow = 0;

 private:
  uint8_t selected_ = 0;
};

// The accesses a piece of player code is expected to make, built with the
// card's access conventions.
class CardSequence {
 public:
  explicit CardSequence(uint16_t base = 0x220) : base_(base) {}
  CardSequence& Select(uint8_t voice);
  CardSequence& Reg8(uint8_t reg, uint8_t value);
  CardSequence& Reg16(uint8_t reg, uint16_t value);
  CardSequence& Read8(uint8_t reg);
  CardSequence& Read16(uint8_t reg);
  CardSequence& Settle();
  CardSequence& Location(uint8_t high, uint32_t address);
  CardSequence& SampleByte(uint32_t address, uint8_t value);
  CardSequence& Out(uint16_t offset, uint8_t value);
  CardSequence& In(uint16_t offset);
  const std::vector<PortAccess>& Accesses() const { return accesses_; }

 private:
  uint16_t base_;
  std::vector<PortAccess> accesses_;
};

::testing::AssertionResult SameAccesses(const std::vector<PortAccess>& expected,
                                        const std::vector<PortAccess>& actual);

}  // namespace player_test
