// The GF1's registers, each fact about one written once: its number, its
// name, its width, whether it acts on the selected voice or on the chip, and
// whether a write changes what the voices play. Port handling, the port
// trace's notes and the tests read this table. Numbers, widths and scope as
// the Linux ALSA driver names them (include/sound/gus.h: GB/GW a global
// byte/word, VB/VW a voice byte/word); bits as DOSBox's gus.cpp and DOSBox
// Staging's gus.h use them.
#pragma once
#include <array>
#include <cstdint>

namespace machine::gf1 {

// Voice-control and volume-control bits (ALSA gus_io.c, DOSBox gus.cpp
// WCTRL_ and the volume control's same layout).
enum ControlBit : uint8_t {
  kStopped = 0x01,
  kStop = 0x02,
  kSixteenBit = 0x04,  // voice control: 16-bit samples; volume control: roll-over (kept, not acted on)
  kLoop = 0x08,
  kBidirectional = 0x10,
  kIrqEnable = 0x20,
  kDecreasing = 0x40,
  kIrqPending = 0x80,
};

enum Register : uint8_t {
  kVoiceControl = 0x00,
  kFrequency = 0x01,
  kStartHigh = 0x02,
  kStartLow = 0x03,
  kEndHigh = 0x04,
  kEndLow = 0x05,
  kRampRate = 0x06,
  kRampStart = 0x07,
  kRampEnd = 0x08,
  kVolume = 0x09,
  kCurrentHigh = 0x0A,
  kCurrentLow = 0x0B,
  kPan = 0x0C,
  kVolumeControl = 0x0D,
  kLastVoiceRegister = 0x0D,
  kActiveVoices = 0x0E,
  kInterruptSource = 0x0F,
  kDmaControl = 0x41,
  kDmaAddress = 0x42,
  kMemoryAddressLow = 0x43,
  kMemoryAddressHigh = 0x44,
  kTimerControl = 0x45,
  kTimer1Count = 0x46,
  kTimer2Count = 0x47,
  kSamplingFrequency = 0x48,
  kSamplingControl = 0x49,
  kJoystickTrim = 0x4B,
  kReset = 0x4C,
};

// Register number r is read through selection r + 0x80 (ALSA snd_gf1_read8).
constexpr uint8_t kReadSelect = 0x80;

struct RegisterInfo {
  uint8_t number;
  const char* name;
  uint8_t bits;       // 8: the data-high port; 16: the 16-bit data port
  bool voice;         // acts on the voice last selected
  bool movesVoices;   // a write changes what the voices play
  const char* source; // where number, width and scope are given
};

// The voices' own registers, the active voice count and the reset move the
// voices; the others are stored (or, 0x0F, read) only.
inline constexpr RegisterInfo kRegisters[] = {
    {kVoiceControl, "voice control", 8, true, true, "ALSA SNDRV_GF1_VB_ADDRESS_CONTROL"},
    {kFrequency, "frequency control", 16, true, true, "ALSA SNDRV_GF1_VW_FREQUENCY"},
    {kStartHigh, "start location high", 16, true, true, "ALSA SNDRV_GF1_VW_START_HIGH"},
    {kStartLow, "start location low", 16, true, true, "ALSA SNDRV_GF1_VW_START_LOW"},
    {kEndHigh, "end location high", 16, true, true, "ALSA SNDRV_GF1_VW_END_HIGH"},
    {kEndLow, "end location low", 16, true, true, "ALSA SNDRV_GF1_VW_END_LOW"},
    {kRampRate, "volume ramp rate", 8, true, true, "ALSA SNDRV_GF1_VB_VOLUME_RATE"},
    {kRampStart, "volume ramp start", 8, true, true, "ALSA SNDRV_GF1_VB_VOLUME_START"},
    {kRampEnd, "volume ramp end", 8, true, true, "ALSA SNDRV_GF1_VB_VOLUME_END"},
    {kVolume, "current volume", 16, true, true, "ALSA SNDRV_GF1_VW_VOLUME"},
    {kCurrentHigh, "current location high", 16, true, true, "ALSA SNDRV_GF1_VW_CURRENT_HIGH"},
    {kCurrentLow, "current location low", 16, true, true, "ALSA SNDRV_GF1_VW_CURRENT_LOW"},
    {kPan, "pan position", 8, true, true, "ALSA SNDRV_GF1_VB_PAN"},
    {kVolumeControl, "volume control", 8, true, true, "ALSA SNDRV_GF1_VB_VOLUME_CONTROL"},
    {kActiveVoices, "active voices", 8, false, true, "ALSA SNDRV_GF1_GB_ACTIVE_VOICES"},
    {kInterruptSource, "interrupt source", 8, false, false, "ALSA SNDRV_GF1_GB_VOICES_IRQ"},
    {kDmaControl, "DMA control", 8, false, false, "ALSA SNDRV_GF1_GB_DRAM_DMA_CONTROL"},
    {kDmaAddress, "DMA start address", 16, false, false, "ALSA SNDRV_GF1_GW_DRAM_DMA_LOW"},
    {kMemoryAddressLow, "sample memory address low", 16, false, false, "ALSA SNDRV_GF1_GW_DRAM_IO_LOW"},
    {kMemoryAddressHigh, "sample memory address high", 8, false, false, "ALSA SNDRV_GF1_GB_DRAM_IO_HIGH"},
    {kTimerControl, "timer control", 8, false, false, "ALSA SNDRV_GF1_GB_SOUND_BLASTER_CONTROL"},
    {kTimer1Count, "timer 1 count", 8, false, false, "ALSA SNDRV_GF1_GB_ADLIB_TIMER_1"},
    {kTimer2Count, "timer 2 count", 8, false, false, "ALSA SNDRV_GF1_GB_ADLIB_TIMER_2"},
    {kSamplingFrequency, "sampling frequency", 8, false, false, "ALSA SNDRV_GF1_GB_RECORD_RATE"},
    {kSamplingControl, "sampling control", 8, false, false, "ALSA SNDRV_GF1_GB_REC_DMA_CONTROL"},
    {kJoystickTrim, "joystick trim", 8, false, false, "ALSA SNDRV_GF1_GB_JOYSTICK_DAC_LEVEL"},
    {kReset, "reset", 8, false, true, "ALSA SNDRV_GF1_GB_RESET"},
};

// The register a selection reaches: itself, or for 0x80..0x8F the register it
// reads; nullptr for a number the card does not use.
constexpr const RegisterInfo* FindRegister(uint8_t select) {
  const uint8_t r = select >= kReadSelect && select <= kReadSelect + 0x0F ? uint8_t(select - kReadSelect) : select;
  for (const RegisterInfo& info : kRegisters)
    if (info.number == r) return &info;
  return nullptr;
}

namespace detail {
enum SelectFlag : uint8_t { kWide = 1, kMoves = 2 };
// What each of the 256 selections is, worked out once from the table. Only
// writes move voices: a selection of 0x80 and above is for reading.
constexpr std::array<uint8_t, 256> SelectFlags() {
  std::array<uint8_t, 256> flags{};
  for (unsigned s = 0; s < 256; ++s) {
    const RegisterInfo* info = FindRegister(uint8_t(s));
    if (!info) continue;
    flags[s] = uint8_t((info->bits == 16 ? kWide : 0) | (info->movesVoices && s < kReadSelect ? kMoves : 0));
  }
  return flags;
}
inline constexpr std::array<uint8_t, 256> kSelectFlags = SelectFlags();
}  // namespace detail

// Per port access, so looked up in a table worked out at compile time.
constexpr bool IsWide(uint8_t select) { return detail::kSelectFlags[select] & detail::kWide; }
constexpr bool MovesVoices(uint8_t select) { return detail::kSelectFlags[select] & detail::kMoves; }

}  // namespace machine::gf1
