/*
 * Drives the card through indexed registers: a register number goes to the select port, then its
 * data passes through a data port, all relative to card.basePort, which must be set first. Voice
 * registers act on the voice last chosen with SelectVoice. Both selections stay in the card
 * between calls, so an access slipped in between would redirect the next one; ResetCard keeps
 * interrupts off for its whole sequence.
 */
#include "player/card_access.h"

#include "platform/cpu.h"
#include "platform/ports.h"
#include "player/player_state.h"
#include "player/tables.h"

namespace player {

namespace {

// The voices the player plays on: the fewest the chip mixes, at 44,100 Hz.
constexpr uint8_t kPlayedVoices = gf1::kFewestActiveVoices;

uint16_t Port(uint16_t offset) { return uint16_t(card.basePort + offset); }

// The interrupt-status reads of the reset, values discarded.
void ReadStatusRegisters() {
  ReadRegister8(gf1::kDmaControl);
  ReadRegister8(gf1::kSamplingControl);
  ReadRegister8(uint8_t(gf1::kReadSelect | gf1::kInterruptSource));
}

}  // namespace

void SelectVoice(uint8_t voice) { platform::Out8(Port(gf1::kVoiceSelect), voice); }

void WriteRegister8(uint8_t reg, uint8_t value) {
  platform::Out8(Port(gf1::kRegisterSelect), reg);
  platform::Out8(Port(gf1::kDataHigh), value);
}

void WriteRegister16(uint8_t reg, uint16_t value) {
  platform::Out8(Port(gf1::kRegisterSelect), reg);
  platform::Out16(Port(gf1::kData16), value);
}

uint16_t ReadVoiceRegister16(uint8_t reg) {
  // Takes the register's write number and adds the read offset itself, whereas ReadRegister8 sends
  // its number unchanged.
  platform::Out8(Port(gf1::kRegisterSelect), uint8_t(reg + gf1::kReadSelect));
  return platform::In16(Port(gf1::kData16));
}

uint8_t ReadRegister8(uint8_t reg) {
  platform::Out8(Port(gf1::kRegisterSelect), reg);
  return platform::In8(Port(gf1::kDataHigh));
}

void Settle() {
  // The values are dropped; the six bus cycles are the delay.
  for (uint8_t i = 0; i < 6; ++i) platform::In8(Port(gf1::kMixControl));
}

void SetLocation(uint8_t highRegister, uint32_t address) {
  WriteRegister16(highRegister, gf1::LocationHigh(address));
  WriteRegister16(uint8_t(highRegister + 1), gf1::LocationLow(address));
}

void WriteSampleByte(uint32_t address, uint8_t value) {
  // The full address goes out for each byte: 0x12345 is sent as 0x2345, then 0x01.
  WriteRegister16(gf1::kMemoryAddressLow, uint16_t(address));
  WriteRegister8(gf1::kMemoryAddressHigh, uint8_t(address >> 16));
  platform::Out8(Port(gf1::kMemoryData), value);
}

void ResetCard() {
  platform::DisableInterrupts();
  SetMixControl(gf1::kLineInOff | gf1::kLineOutOff);
  WriteRegister8(gf1::kReset, 0);
  Settle();
  WriteRegister8(gf1::kReset, gf1::kRun);
  Settle();
  WriteRegister8(gf1::kDmaControl, 0);
  WriteRegister8(gf1::kTimerControl, 0);
  WriteRegister8(gf1::kSamplingControl, 0);
  WriteRegister8(gf1::kActiveVoices, gf1::ActiveVoicesSetting(kPlayedVoices));
  platform::In8(Port(gf1::kIrqStatus));
  ReadStatusRegisters();
  // Stops every voice the chip has, not just the played ones, before the converter is switched on
  // below.
  for (int voice = gf1::kVoiceCount - 1; voice >= 0; --voice) {
    SelectVoice(uint8_t(voice));
    WriteRegister8(gf1::kVoiceControl, kVoiceStop);
    WriteRegister8(gf1::kVolumeControl, kRampStop);
  }
  ReadStatusRegisters();
  WriteRegister8(gf1::kReset, gf1::kRun | gf1::kConverterOn);
  for (uint8_t voice = 0; voice < kPlayedVoices; ++voice) {
    SelectVoice(voice);
    WriteRegister8(gf1::kRampRate, 63);
    WriteRegister16(gf1::kVolume, kSilenceLevel);
  }
  // Zero lifts the line-in and line-out cut-offs set at the start, now that the played voices are
  // at silence level.
  SetMixControl(0);
  platform::EnableInterrupts();
}

void SilenceVoices() {
  // Signed, so the countdown can pass zero and end; with no channels it starts at -1 and nothing
  // is written.
  for (int voice = int(module.channelCount) - 1; voice >= 0; --voice) {
    SelectVoice(uint8_t(voice));
    WriteRegister8(gf1::kVoiceControl, kVoiceStop);
    WriteRegister8(gf1::kVolumeControl, kRampStop);
  }
}

void SetVoicePan(uint8_t voice, uint8_t pan) {
  SelectVoice(voice);
  WriteRegister8(gf1::kPan, pan);
}

void SetMixControl(uint8_t value) { platform::Out8(Port(gf1::kMixControl), value); }

}  // namespace player
