/*
 * Drives the GF1 through ports relative to card.basePort, which must be set first. A register
 * access writes the register number to the select port, then moves the data through the 8-bit or
 * 16-bit port. Voice registers act on the voice last selected, and that selection outlasts the
 * call. Both selections are state in the card, so card access from an interrupt handler between
 * two steps could redirect the data; ResetCard turns interrupts off, while the other functions
 * leave that to their caller.
 */
#include "player/card_access.h"

#include "platform/cpu.h"
#include "platform/ports.h"
#include "player/player_state.h"
#include "player/tables.h"

namespace player {

namespace {

uint16_t Port(uint16_t offset) { return uint16_t(card.basePort + offset); }

// The interrupt-status reads of the reset, values discarded.
void ReadStatusRegisters() {
  ReadRegister8(kRegDmaControl);
  ReadRegister8(kRegSamplingControl);
  ReadRegister8(kRegIrqSource);
}

}  // namespace

void SelectVoice(uint8_t voice) { platform::Out8(Port(kVoiceSelectPort), voice); }

void WriteRegister8(uint8_t reg, uint8_t value) {
  platform::Out8(Port(kRegisterSelectPort), reg);
  platform::Out8(Port(kDataHighPort), value);
}

void WriteRegister16(uint8_t reg, uint16_t value) {
  platform::Out8(Port(kRegisterSelectPort), reg);
  platform::Out16(Port(kData16Port), value);
}

uint16_t ReadVoiceRegister16(uint8_t reg) {
  // Voice registers are read at their number plus 80h: 0Ah is read as 8Ah.
  platform::Out8(Port(kRegisterSelectPort), uint8_t(reg + kReadFlag));
  return platform::In16(Port(kData16Port));
}

uint8_t ReadRegister8(uint8_t reg) {
  platform::Out8(Port(kRegisterSelectPort), reg);
  return platform::In8(Port(kDataHighPort));
}

void Settle() {
  // The values are discarded; the six bus cycles are the delay.
  for (uint8_t i = 0; i < 6; ++i) platform::In8(Port(kMixControlPort));
}

void SetLocation(uint8_t highRegister, uint32_t address) {
  // Address 12345h goes out as 0246h in the high register and 8A00h in the low one.
  WriteRegister16(highRegister, LocationHigh(address));
  WriteRegister16(uint8_t(highRegister + 1), LocationLow(address));
}

void WriteSampleByte(uint32_t address, uint8_t value) {
  WriteRegister16(kRegDramAddressLow, uint16_t(address));
  WriteRegister8(kRegDramAddressHigh, uint8_t(address >> 16));
  platform::Out8(Port(kDramDataPort), value);
}

// Interrupts are on when this returns, whatever their state was before the call.
void ResetCard() {
  platform::DisableInterrupts();
  SetMixControl(3);
  WriteRegister8(kRegReset, 0);
  Settle();
  WriteRegister8(kRegReset, 1);
  Settle();
  WriteRegister8(kRegDmaControl, 0);
  WriteRegister8(kRegTimerControl, 0);
  WriteRegister8(kRegSamplingControl, 0);
  WriteRegister8(kRegActiveVoices, 0xCD);  // 14 voices
  platform::In8(Port(kIrqStatusPort));
  ReadStatusRegisters();
  // Stops all 32 voices, not just the 14 made active, before the final reset write.
  for (int voice = 31; voice >= 0; --voice) {
    SelectVoice(uint8_t(voice));
    WriteRegister8(kRegVoiceControl, kVoiceStop);
    WriteRegister8(kRegVolumeControl, kRampStop);
  }
  ReadStatusRegisters();
  WriteRegister8(kRegReset, 3);
  for (uint8_t voice = 0; voice <= 13; ++voice) {
    SelectVoice(voice);
    WriteRegister8(kRegRampRate, 63);
    WriteRegister16(kRegVolume, kSilenceLevel);
  }
  SetMixControl(0);
  platform::EnableInterrupts();
}

void SilenceVoices() {
  // The signed counter lets the loop end below 0, and a channel count of 0 touches no voice.
  for (int voice = int(module.channelCount) - 1; voice >= 0; --voice) {
    SelectVoice(uint8_t(voice));
    WriteRegister8(kRegVoiceControl, kVoiceStop);
    WriteRegister8(kRegVolumeControl, kRampStop);
  }
}

void SetVoicePan(uint8_t voice, uint8_t pan) {
  SelectVoice(voice);
  WriteRegister8(kRegPan, pan);
}

void SetMixControl(uint8_t value) { platform::Out8(Port(kMixControlPort), value); }

}  // namespace player
