// The GF1 synthesiser as the player reaches it: port map, register access
// conventions, the settling delay, location pairs, sample-memory writes, and
// the card-wide operations built on them.
#pragma once
#include "platform/types.h"

namespace player {

// Port offsets from basePort.
enum : uint16_t {
  kMixControlPort = 0x000,
  kIrqStatusPort = 0x006,
  kVoiceSelectPort = 0x102,
  kRegisterSelectPort = 0x103,
  kData16Port = 0x104,
  kDataHighPort = 0x105,
  kDramDataPort = 0x107,
};

// GF1 registers.
enum : uint8_t {
  kRegVoiceControl = 0x00,
  kRegFrequency = 0x01,
  kRegLoopStartHigh = 0x02,
  kRegEndHigh = 0x04,
  kRegRampRate = 0x06,
  kRegRampStart = 0x07,
  kRegRampEnd = 0x08,
  kRegVolume = 0x09,
  kRegLocationHigh = 0x0A,
  kRegLocationLow = 0x0B,
  kRegPan = 0x0C,
  kRegVolumeControl = 0x0D,
  kRegActiveVoices = 0x0E,
  kRegDmaControl = 0x41,
  kRegDramAddressLow = 0x43,
  kRegDramAddressHigh = 0x44,
  kRegTimerControl = 0x45,
  kRegSamplingControl = 0x49,
  kRegReset = 0x4C,
  kRegIrqSource = 0x8F,
  kReadFlag = 0x80,
};

// Voice- and volume-control values.
enum : uint8_t { kVoiceStop = 3, kRampStop = 3, kRampUp = 0x00, kRampDown = 0x40 };

void SelectVoice(uint8_t voice);
void WriteRegister8(uint8_t reg, uint8_t value);
void WriteRegister16(uint8_t reg, uint16_t value);
uint16_t ReadVoiceRegister16(uint8_t reg);
uint8_t ReadRegister8(uint8_t reg);
void Settle();
// Writes a 20-bit card address to a location register pair (high, high + 1).
void SetLocation(uint8_t highRegister, uint32_t address);
void WriteSampleByte(uint32_t address, uint8_t value);

// Hardware form of a card address in a location register pair.
inline uint16_t LocationHigh(uint32_t address) {
  return uint16_t((uint16_t(address) >> 7) | (uint16_t(address >> 16) << 9));
}
inline uint16_t LocationLow(uint32_t address) { return uint16_t(uint16_t(address) << 9); }

void ResetCard();
void SilenceVoices();
void SetVoicePan(uint8_t voice, uint8_t pan);
void SetMixControl(uint8_t value);

}  // namespace player
