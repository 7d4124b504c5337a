#include "machine/gf1/voice.h"

#include <algorithm>

#include "machine/gf1/gain_tables.h"
#include "machine/gf1/render_run.h"

namespace machine::gf1 {

namespace {

constexpr uint32_t kFractionBits = 9;
constexpr uint32_t kLocationMask = 0x1FFFFFFF;  // 20-bit address, 9-bit fraction

uint32_t SetHigh(uint32_t location, uint16_t value) { return (location & 0xFFFF) | (uint32_t(value & 0x1FFF) << 16); }
uint32_t SetLow(uint32_t location, uint16_t value) { return (location & ~0xFFFFu) | value; }

}  // namespace

void Voice::Write(uint8_t reg, uint16_t value) {
  switch (reg) {
    case kVoiceControl: control_ = uint8_t(value & ~kIrqPending); break;
    case kFrequency: frequency_ = value; break;
    case kStartHigh: start_ = SetHigh(start_, value); break;
    case kStartLow: start_ = SetLow(start_, value); break;
    case kEndHigh: end_ = SetHigh(end_, value); break;
    case kEndLow: end_ = SetLow(end_, value); break;
    case kRampRate: rampRate_ = uint8_t(value); break;
    case kRampStart: rampStart_ = uint8_t(value); break;
    case kRampEnd: rampEnd_ = uint8_t(value); break;
    case kVolume:
      volume_ = uint32_t(value >> 4) << kFractionBits;
      UpdateGains();
      break;
    case kCurrentHigh: position_ = SetHigh(position_, value); break;
    case kCurrentLow: position_ = SetLow(position_, value); break;
    case kPan:
      pan_ = uint8_t(value & 0x0F);
      UpdateGains();
      break;
    case kVolumeControl: volumeControl_ = uint8_t(value & ~kIrqPending); break;
    default: break;
  }
}

uint16_t Voice::Read(uint8_t reg) const {
  switch (reg) {
    case kVoiceControl: return uint16_t(control_ | (waveIrq_ ? kIrqPending : 0));
    case kFrequency: return frequency_;
    case kStartHigh: return uint16_t(start_ >> 16);
    case kStartLow: return uint16_t(start_);
    case kEndHigh: return uint16_t(end_ >> 16);
    case kEndLow: return uint16_t(end_);
    case kRampRate: return rampRate_;
    case kRampStart: return rampStart_;
    case kRampEnd: return rampEnd_;
    case kVolume: return uint16_t((volume_ >> kFractionBits) << 4);
    case kCurrentHigh: return uint16_t(position_ >> 16);
    case kCurrentLow: return uint16_t(position_);
    case kPan: return pan_;
    case kVolumeControl: return uint16_t(volumeControl_ | (rampIrq_ ? kIrqPending : 0));
    default: return 0;
  }
}

// The voice is mixed in runs of frames over which its registers change only
// as the run itself moves them: a run ends where the position may reach the
// end (or start) location or where a ramp may reach its bound. Each run is at
// least one frame, so a voice with inverted or empty bounds still makes
// progress.
void Voice::Mix(const uint8_t* memory, int32_t* left, int32_t* right, uint32_t frames) {
  while (frames > 0) {
    if (Still()) {  // stopped inside the block: its last frames have its still output
      Constant add;
      AddStillOutput(memory, add);
      for (uint32_t i = 0; i < frames; ++i) {
        left[i] += add.left;
        right[i] += add.right;
      }
      return;
    }
    const uint32_t step = Running() ? uint32_t(frequency_ >> 1) : 0;
    const bool ramping = Ramping();
    const uint32_t increment = ramping ? RampIncrement() : 0;
    uint32_t run = std::min(frames, kMaxRun);
    if (step != 0) run = FramesToBound(position_, step, control_, WaveBounds(), run);
    if (ramping) run = FramesToBound(volume_, increment, volumeControl_, RampBounds(), run);
    const int32_t signedStep = (control_ & kDecreasing) ? -int32_t(step) : int32_t(step);
    if (increment != 0 || (control_ & kSixteenBit)) {
      int32_t volumeStep = (volumeControl_ & kDecreasing) ? -int32_t(increment) : int32_t(increment);
      RenderRamped(memory, control_ & kSixteenBit, position_, signedStep, run, volume_, volumeStep, PanGainLeft(pan_),
                   PanGainRight(pan_), left, right);
    } else if ((gainLeft_ | gainRight_) != 0) {
      RenderRun8(memory, position_, signedStep, run, gainLeft_, gainRight_, left, right);
    }
    left += run;
    right += run;
    frames -= run;
    if (step != 0 && AdvanceCount(position_, control_, step, run, WaveBounds(), Overshoot::kCarried)) {
      position_ &= kLocationMask;
      if (control_ & kIrqEnable) waveIrq_ = true;
    }
    if (ramping) {
      if (AdvanceCount(volume_, volumeControl_, increment, run, RampBounds(), Overshoot::kSnapped) &&
          (volumeControl_ & kIrqEnable))
        rampIrq_ = true;
      UpdateGains();
    }
  }
}

void Voice::AddStillOutput(const uint8_t* memory, Constant& constant) const {
  if ((gainLeft_ | gainRight_) == 0) return;
  const int32_t sample = SampleAt(memory, control_ & kSixteenBit, position_);
  constant.left += (sample * gainLeft_) >> 8;
  constant.right += (sample * gainRight_) >> 8;
}

void Voice::WidenStillReads(uint32_t& low, uint32_t& high) const {
  if ((gainLeft_ | gainRight_) == 0) return;
  if (control_ & kSixteenBit) {  // two words, each through the bank translation: any byte
    low = 0;
    high = kMemoryBytes;
    return;
  }
  const uint32_t address = (position_ >> kFractionBits) & kAddressMask;
  low = std::min(low, address);
  high = std::max(high, address + 1);
}

// Bits 5..0 of the rate are a step in 12-bit units; bits 7..6 slow it by 8
// for each count, spread evenly over the frames.
uint32_t Voice::RampIncrement() const {
  return uint32_t(rampRate_ & 0x3F) << (kFractionBits - 3 * (rampRate_ >> 6));
}

// The ramp reaches its start bound going down once the volume's 12-bit part
// is at or below it, its end bound going up once at or above it.
CounterBounds Voice::RampBounds() const {
  const uint32_t low = uint32_t(rampStart_) << 4 << kFractionBits;
  return {low + (1u << kFractionBits) - 1, low, uint32_t(rampEnd_) << 4 << kFractionBits};
}

void Voice::UpdateGains() {
  uint32_t gain = VolumeGain(uint16_t(volume_ >> kFractionBits));
  gainLeft_ = ChannelGain(gain, PanGainLeft(pan_));
  gainRight_ = ChannelGain(gain, PanGainRight(pan_));
}

}  // namespace machine::gf1
