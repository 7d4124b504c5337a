// A cheap stand-in for the card where the card's sound is not what is under
// test: sample-memory writes land in a caller's 1 MiB buffer (addresses wrap
// as on the card), voice registers keep what was written to them and read it
// back, and the chip never moves. The real card renders sound as time
// passes and costs far more per run than the player code around it.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/core/machine.h"
#include "machine/core/port_device.h"
#include "platform/hw/gf1.h"

namespace fuzz {

class CardStandIn : public machine::PortDevice {
 public:
  // memory: platform::gf1::kMemoryBytes, cleared by the caller; outlives the stand-in.
  CardStandIn(machine::Machine& m, uint16_t basePort, std::vector<uint8_t>& memory);

  uint8_t In8(uint16_t port, machine::Clocks now) override;
  void Out8(uint16_t port, uint8_t value, machine::Clocks now) override;
  uint16_t In16(uint16_t port, machine::Clocks now) override;
  void Out16(uint16_t port, uint16_t value, machine::Clocks now) override;

  uint64_t SampleWrites() const { return sampleWrites_; }

 private:
  uint16_t& Selected() { return registers_[voice_ % platform::gf1::kVoiceCount][selected_ & 0x1F]; }

  uint16_t base_;
  std::vector<uint8_t>& memory_;
  uint8_t voice_ = 0;
  uint8_t selected_ = 0;
  uint32_t address_ = 0;
  uint64_t sampleWrites_ = 0;
  uint16_t registers_[platform::gf1::kVoiceCount][32] = {};
};

}  // namespace fuzz
