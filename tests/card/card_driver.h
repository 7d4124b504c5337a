// Drives a Gf1 through its ports the way a program does: every access is one
// port cycle at an explicit emulated time, one clock after the previous one.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/gf1/gf1.h"

namespace cardtest {

constexpr uint16_t kBase = 0x220;
constexpr uint64_t kRate14 = 44100;

// The time of frame k at 14 voices counted from power-on.
inline machine::Clocks FrameTime(uint64_t k) { return k * machine::kPitHz / kRate14; }
// Frames made before time t at 14 voices counted from power-on.
inline uint64_t FramesBefore(machine::Clocks t) { return (t * kRate14 + machine::kPitHz - 1) / machine::kPitHz; }

// Address pair of a card address (with an optional 9-bit fraction).
inline uint16_t HighWord(uint32_t address) { return uint16_t((address >> 7) & 0x1FFF); }
inline uint16_t LowWord(uint32_t address, uint16_t fraction = 0) { return uint16_t((address << 9) | fraction); }

struct Voice {
  uint32_t start = 0;      // loop start
  uint32_t end = 0;
  uint32_t current = 0;
  uint16_t frequency = 0x0400;
  uint16_t volume = 0xFFF0;
  uint8_t pan = 0;
  uint8_t mode = 0x08;     // voice control that starts it: 0 once, 8 loop
};

class CardDriver {
 public:
  CardDriver() { card.SetSink(&sink); }

  void Out8(uint16_t offset, uint8_t value) { card.Out8(uint16_t(kBase + offset), value, now++); }
  void Out16(uint16_t offset, uint16_t value) { card.Out16(uint16_t(kBase + offset), value, now++); }
  uint8_t In8(uint16_t offset) { return card.In8(uint16_t(kBase + offset), now++); }
  uint16_t In16(uint16_t offset) { return card.In16(uint16_t(kBase + offset), now++); }

  void Select(uint8_t voice) { Out8(0x102, voice); }
  void Write8(uint8_t reg, uint8_t value) { Out8(0x103, reg); Out8(0x105, value); }
  void Write16(uint8_t reg, uint16_t value) { Out8(0x103, reg); Out16(0x104, value); }
  uint16_t Read16(uint8_t reg) { Out8(0x103, reg); return In16(0x104); }
  uint8_t Read8(uint8_t reg) { Out8(0x103, reg); return In8(0x105); }

  void SetLocation(uint8_t highReg, uint32_t address, uint16_t fraction = 0) {
    Write16(highReg, HighWord(address));
    Write16(uint8_t(highReg + 1), LowWord(address, fraction));
  }
  // The location register pair read back as (address << 9 | fraction).
  uint32_t ReadLocation(uint8_t highReadReg = 0x8A) {
    uint32_t high = Read16(highReadReg);
    uint32_t low = Read16(uint8_t(highReadReg + 1));
    return ((high & 0x1FFF) << 16) | low;
  }

  void Poke(uint32_t address, uint8_t value) {
    Write16(0x43, uint16_t(address));
    Write8(0x44, uint8_t((address >> 16) & 0x0F));
    Out8(0x107, value);
  }
  void PokeBytes(uint32_t address, const std::vector<int8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) Poke(uint32_t(address + i), uint8_t(bytes[i]));
  }

  // The card brought up the way the player's reset leaves it: running, the
  // output converter on, 14 voices, every voice stopped, line output on.
  void BringUp() {
    Out8(0x000, 3);
    Write8(0x4C, 0);
    Write8(0x4C, 1);
    Write8(0x0E, 0xCD);
    for (int v = 31; v >= 0; --v) {
      Select(uint8_t(v));
      Write8(0x00, 3);
      Write8(0x0D, 3);
    }
    Write8(0x4C, 3);
    Out8(0x000, 0);
  }

  void Program(uint8_t index, const Voice& v) {
    Select(index);
    Write8(0x00, 3);
    Write8(0x0D, 3);
    SetLocation(0x02, v.start);
    SetLocation(0x04, v.end);
    SetLocation(0x0A, v.current);
    Write16(0x01, v.frequency);
    Write16(0x09, v.volume);
    Write8(0x0C, v.pan);
  }
  void Start(uint8_t index, const Voice& v) {
    Program(index, v);
    Write8(0x00, v.mode);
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
