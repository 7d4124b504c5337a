// The GF1 synthesiser as the player reaches it: port map, register access
// conventions, the settling delay, location pairs, sample-memory writes, and
// the card-wide operations built on them. Ports, registers and bits are the
// card's own names (platform/hw/gf1.h).
#pragma once
#include "platform/hw/gf1.h"
#include "platform/types.h"

namespace player {

namespace gf1 = platform::gf1;

// The values the player writes to stop a voice or a ramp, and to start one.
enum : uint8_t {
  kVoiceStop = gf1::kStopped | gf1::kStop,
  kRampStop = gf1::kStopped | gf1::kStop,
  kRampUp = 0,
  kRampDown = gf1::kDecreasing,
};

void SelectVoice(uint8_t voice);
void WriteRegister8(uint8_t reg, uint8_t value);
void WriteRegister16(uint8_t reg, uint16_t value);
uint16_t ReadVoiceRegister16(uint8_t reg);
uint8_t ReadRegister8(uint8_t reg);
void Settle();
// Writes a 20-bit card address to a location register pair (high, high + 1).
void SetLocation(uint8_t highRegister, uint32_t address);
void WriteSampleByte(uint32_t address, uint8_t value);

void ResetCard();
void SilenceVoices();
void SetVoicePan(uint8_t voice, uint8_t pan);
void SetMixControl(uint8_t value);

}  // namespace player
