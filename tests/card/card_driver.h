// Drives a Gf1 through its ports the way a program does: every access is one
// port cycle at an explicit emulated time, one clock after the previous one.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/gf1/gf1.h"
#include "platform/hw/gf1.h"

namespace cardtest {

using namespace platform::gf1;

constexpr uint16_t kBase = 0x220;
constexpr uint64_t kRate14 = 44100;

// The time of frame k at 14 voices counted from power-on.
inline machine::Clocks FrameTime(uint64_t k) { return k * machine::kPitHz / kRate14; }
// Frames made before time t at 14 voices counted from power-on.
inline uint64_t FramesBefore(machine::Clocks t) { return (t * kRate14 + machine::kPitHz - 1) / machine::kPitHz; }

struct Voice {
  uint32_t start = 0;      // loop start
  uint32_t end = 0;
  uint32_t current = 0;
  uint16_t frequency = 0x0400;
  uint16_t volume = 0xFFF0;
  uint8_t pan = 0;
  uint8_t mode = kLoop;    // voice control that starts it: 0 once, or the loop bit
};

class CardDriver {
 public:
  CardDriver() { card.SetSink(&sink); }

  void Out8(uint16_t offset, uint8_t value) { card.Out8(uint16_t(kBase + offset), value, now++); }
  void Out16(uint16_t offset, uint16_t value) { card.Out16(uint16_t(kBase + offset), value, now++); }
  uint8_t In8(uint16_t offset) { return card.In8(uint16_t(kBase + offset), now++); }
  uint16_t In16(uint16_t offset) { return card.In16(uint16_t(kBase + offset), now++); }

  void Select(uint8_t voice) { Out8(kVoiceSelect, voice); }
  void Write8(uint8_t reg, uint8_t value) { Out8(kRegisterSelect, reg); Out8(kDataHigh, value); }
  void Write16(uint8_t reg, uint16_t value) { Out8(kRegisterSelect, reg); Out16(kData16, value); }
  uint16_t Read16(uint8_t reg) { Out8(kRegisterSelect, reg); return In16(kData16); }
  uint8_t Read8(uint8_t reg) { Out8(kRegisterSelect, reg); return In8(kDataHigh); }
  // A register read through its read selection.
  uint16_t ReadBack16(uint8_t reg) { return Read16(uint8_t(kReadSelect | reg)); }
  uint8_t ReadBack8(uint8_t reg) { return Read8(uint8_t(kReadSelect | reg)); }

  void SetLocation(uint8_t highReg, uint32_t address, uint16_t fraction = 0) {
    Write16(highReg, LocationHigh(address));
    Write16(uint8_t(highReg + 1), uint16_t(LocationLow(address) | fraction));
  }
  // The location register pair read back as (address << 9 | fraction).
  uint32_t ReadLocation(uint8_t highReg = kCurrentHigh) {
    uint32_t high = ReadBack16(highReg);
    uint32_t low = ReadBack16(uint8_t(highReg + 1));
    return ((high & 0x1FFF) << 16) | low;
  }

  void Poke(uint32_t address, uint8_t value) {
    Write16(kMemoryAddressLow, uint16_t(address));
    Write8(kMemoryAddressHigh, uint8_t((address >> 16) & 0x0F));
    Out8(kMemoryData, value);
  }
  void PokeBytes(uint32_t address, const std::vector<int8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) Poke(uint32_t(address + i), uint8_t(bytes[i]));
  }

  // The card brought up the way the player's reset leaves it: running, the
  // output converter on, 14 voices, every voice stopped, line output on.
  void BringUp() {
    Out8(kMixControl, kLineInOff | kLineOutOff);
    Write8(kReset, 0);
    Write8(kReset, kRun);
    Write8(kActiveVoices, ActiveVoicesSetting(14));
    for (int v = kVoiceCount - 1; v >= 0; --v) {
      Select(uint8_t(v));
      Write8(kVoiceControl, kStopped | kStop);
      Write8(kVolumeControl, kStopped | kStop);
    }
    Write8(kReset, kRun | kConverterOn);
    Out8(kMixControl, 0);
  }

  void Program(uint8_t index, const Voice& v) {
    Select(index);
    Write8(kVoiceControl, kStopped | kStop);
    Write8(kVolumeControl, kStopped | kStop);
    SetLocation(kStartHigh, v.start);
    SetLocation(kEndHigh, v.end);
    SetLocation(kCurrentHigh, v.current);
    Write16(kFrequency, v.frequency);
    Write16(kVolume, v.volume);
    Write8(kPan, v.pan);
  }
  void Start(uint8_t index, const Voice& v) {
    Program(index, v);
    Write8(kVoiceControl, v.mode);
  }

  // Lets time pass to t (at least one clock past now) and renders up to it.
  void WaitUntil(machine::Clocks t) {
    if (t > now) now = t;
    card.RunUntil(now);
  }
  void WaitFrames(uint64_t frames) { WaitUntil(FrameTime(card.FramesRendered() + frames - 1) + 1); }

  // Frames of the sink from `first` on, one channel.
  std::vector<int16_t> Channel(size_t first, bool right = false) const {
    std::vector<int16_t> out;
    for (size_t i = first; i < sink.FrameCount(); ++i) out.push_back(right ? sink.Right(i) : sink.Left(i));
    return out;
  }

  machine::Gf1 card{kBase};
  machine::CollectingSink sink;
  machine::Clocks now = 1;
};

}  // namespace cardtest
