// One of the GF1's 32 voices: its registers and the state the mixer steps.
//
// Locations (start, end, current) are held as the card holds them: a 20-bit
// sample-memory address with a 9-bit fraction, (high & 0x1FFF) << 16 | low.
// Each output frame the current location moves by frequency >> 1, so 0x0400
// is one sample a frame. The volume is a 12-bit logarithmic level kept with a
// 9-bit fraction so that slow ramps can move a little every frame.
#pragma once
#include <cstdint>

#include "machine/gf1/bounded_counter.h"
#include "machine/gf1/registers.h"

namespace machine::gf1 {

// Sample memory as the mixer sees it: 1 MiB and a copy of byte 0, so that
// interpolating at the last address reads the wrapped byte, then bytes that
// a kernel reading 64 at a time may load and ignore.
constexpr uint32_t kMemoryPadding = 64;
constexpr uint32_t kAddressMask = kMemoryBytes - 1;

class Voice {
 public:
  Voice() { UpdateGains(); }

  // reg is 0x00..0x0D. 8-bit registers take the low byte of value.
  void Write(uint8_t reg, uint16_t value);
  uint16_t Read(uint8_t reg) const;

  // What the voices that neither move nor ramp add to every frame of a
  // block: their output is the same frame after frame.
  struct Constant {
    int32_t left = 0;
    int32_t right = 0;
  };

  // Adds `frames` frames of this voice to the left and right accumulators
  // (in 1/256 of an output unit) and moves the voice on by as many frames;
  // once it stands still, its still output goes into each frame left. (A
  // caller adds a voice that is still from the start as a constant.) The
  // accumulators need kRunPadding frames of room past the last frame.
  void Mix(const uint8_t* memory, int32_t* left, int32_t* right, uint32_t frames);

  // Neither moving nor ramping: the same output frame after frame until a
  // register is written.
  bool Still() const { return (!Running() || frequency_ < 2) && !Ramping(); }
  // A still voice's output in one frame, added to `constant`.
  void AddStillOutput(const uint8_t* memory, Constant& constant) const;
  // Widens [low, high] to the sample-memory bytes that output depends on
  // (kMemoryBytes standing for the copy of byte 0).
  void WidenStillReads(uint32_t& low, uint32_t& high) const;

  bool WaveIrqPending() const { return waveIrq_; }
  bool RampIrqPending() const { return rampIrq_; }
  void ClearIrqs() { waveIrq_ = rampIrq_ = false; }

 private:
  bool Running() const { return (control_ & (kStopped | kStop)) == 0; }
  bool Ramping() const { return (volumeControl_ & (kStopped | kStop)) == 0; }
  uint32_t RampIncrement() const;
  CounterBounds WaveBounds() const { return {start_, start_, end_}; }
  CounterBounds RampBounds() const;
  void UpdateGains();

  uint8_t control_ = kStopped | kStop;  // without the IRQ pending bit
  uint16_t frequency_ = 0;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  uint32_t position_ = 0;
  uint8_t rampRate_ = 0;
  uint8_t rampStart_ = 0;  // the top 8 bits of a 12-bit volume
  uint8_t rampEnd_ = 0;
  uint32_t volume_ = 0;  // 12-bit level << 9 | fraction
  uint8_t pan_ = 7;
  uint8_t volumeControl_ = kStopped | kStop;
  bool waveIrq_ = false;
  bool rampIrq_ = false;
  int32_t gainLeft_ = 0;  // volume gain times pan gain, 32,767 = unity
  int32_t gainRight_ = 0;
};

}  // namespace machine::gf1
