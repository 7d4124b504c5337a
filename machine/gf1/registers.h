// The GF1's registers as the card sees them: for each register number of
// platform/hw/gf1.h, its name, its width, whether it acts on the selected
// voice or on the chip, and whether a write changes what the voices play.
// Port handling, the port trace's notes and the tests read this table.
// Widths and scope as the Linux ALSA driver names them (include/sound/gus.h:
// GB/GW a global byte/word, VB/VW a voice byte/word; the name at each
// number in platform/hw/gf1.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/hw/gf1.h"

namespace machine::gf1 {

// The register numbers, control bits and ports are the program's too
// (platform/hw/gf1.h); the card's code names them as its own.
using namespace platform::gf1;

struct RegisterInfo {
  uint8_t number;
  const char* name;
  uint8_t bits;       // 8: the data-high port; 16: the 16-bit data port
  bool voice;         // acts on the voice last selected
  bool movesVoices;   // a write changes what the voices play
};

// The voices' own registers, the active voice count and the reset move the
// voices; the others are stored (or, 0x0F, read) only.
inline constexpr RegisterInfo kRegisters[] = {
    {kVoiceControl, "voice control", 8, true, true},
    {kFrequency, "frequency control", 16, true, true},
    {kStartHigh, "start location high", 16, true, true},
    {kStartLow, "start location low", 16, true, true},
    {kEndHigh, "end location high", 16, true, true},
    {kEndLow, "end location low", 16, true, true},
    {kRampRate, "volume ramp rate", 8, true, true},
    {kRampStart, "volume ramp start", 8, true, true},
    {kRampEnd, "volume ramp end", 8, true, true},
    {kVolume, "current volume", 16, true, true},
    {kCurrentHigh, "current location high", 16, true, true},
    {kCurrentLow, "current location low", 16, true, true},
    {kPan, "pan position", 8, true, true},
    {kVolumeControl, "volume control", 8, true, true},
    {kActiveVoices, "active voices", 8, false, true},
    {kInterruptSource, "interrupt source", 8, false, false},
    {kDmaControl, "DMA control", 8, false, false},
    {kDmaAddress, "DMA start address", 16, false, false},
    {kMemoryAddressLow, "sample memory address low", 16, false, false},
    {kMemoryAddressHigh, "sample memory address high", 8, false, false},
    {kTimerControl, "timer control", 8, false, false},
    {kTimer1Count, "timer 1 count", 8, false, false},
    {kTimer2Count, "timer 2 count", 8, false, false},
    {kSamplingFrequency, "sampling frequency", 8, false, false},
    {kSamplingControl, "sampling control", 8, false, false},
    {kJoystickTrim, "joystick trim", 8, false, false},
    {kReset, "reset", 8, false, true},
};

// The register a selection reaches: itself, or for 0x80..0x8F the register it
// reads; -1 for a number the card does not use. An index rather than a
// pointer, so that sanitizer builds of gcc can still evaluate it at compile time.
constexpr int RegisterIndex(uint8_t select) {
  const uint8_t r = select >= kReadSelect && select <= kReadSelect + 0x0F ? uint8_t(select - kReadSelect) : select;
  for (size_t i = 0; i < std::size(kRegisters); ++i)
    if (kRegisters[i].number == r) return int(i);
  return -1;
}

inline const RegisterInfo* FindRegister(uint8_t select) {
  const int i = RegisterIndex(select);
  return i < 0 ? nullptr : &kRegisters[i];
}

namespace detail {
enum SelectFlag : uint8_t { kWide = 1, kMoves = 2 };
// What each of the 256 selections is, worked out once from the table. Only
// writes move voices: a selection of 0x80 and above is for reading.
constexpr std::array<uint8_t, 256> SelectFlags() {
  std::array<uint8_t, 256> flags{};
  for (unsigned s = 0; s < 256; ++s) {
    const int i = RegisterIndex(uint8_t(s));
    if (i < 0) continue;
    flags[s] = uint8_t((kRegisters[i].bits == 16 ? kWide : 0) | (kRegisters[i].movesVoices && s < kReadSelect ? kMoves : 0));
  }
  return flags;
}
inline constexpr std::array<uint8_t, 256> kSelectFlags = SelectFlags();
}  // namespace detail

// Per port access, so looked up in a table worked out at compile time.
constexpr bool IsWide(uint8_t select) { return detail::kSelectFlags[select] & detail::kWide; }
constexpr bool MovesVoices(uint8_t select) { return detail::kSelectFlags[select] & detail::kMoves; }

}  // namespace machine::gf1
