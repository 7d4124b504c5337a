#include "machine/gf1/voice.h"

#include <algorithm>
#include <limits>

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
void Voice::Mix(const uint8_t* memory, int32_t* left, int32_t* right, uint32_t frames, Constant& constant) {
  const uint32_t blockFrames = frames;
  while (frames > 0) {
    if (Still()) {
      if (frames == blockFrames) {
        AddStillOutput(memory, constant);
      } else {  // stopped inside the block: only its last frames have it
        Constant add;
        AddStillOutput(memory, add);
        for (uint32_t i = 0; i < frames; ++i) {
          left[i] += add.left;
          right[i] += add.right;
        }
      }
      return;
    }
    const uint32_t step = Running() ? uint32_t(frequency_ >> 1) : 0;
    const bool ramping = Ramping();
    const uint32_t increment = ramping ? RampIncrement() : 0;
    uint32_t run = std::min(frames, kMaxRun);
    if (step != 0) run = std::min(run, FramesToBoundary(step));
    if (ramping) run = std::min(run, FramesToRampBound(increment));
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
    if (step != 0) MovePosition(step, run);
    if (ramping) MoveVolume(run);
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

uint32_t Voice::FramesToBoundary(uint32_t step) const {
  if (control_ & kDecreasing) {
    if (position_ <= start_) return 1;
    return (position_ - start_ + step - 1) / step;
  }
  if (position_ >= end_) return 1;
  return (end_ - position_ + step - 1) / step;
}

void Voice::MovePosition(uint32_t step, uint32_t frames) {
  int64_t moved = int64_t(step) * frames;
  if (control_ & kDecreasing) {
    int64_t p = int64_t(position_) - moved;
    if (p <= int64_t(start_)) {
      StartReached(uint64_t(int64_t(start_) - p));
    } else {
      position_ = uint32_t(p);
    }
  } else {
    int64_t p = int64_t(position_) + moved;
    if (p >= int64_t(end_)) {
      EndReached(uint64_t(p - int64_t(end_)));
    } else {
      position_ = uint32_t(p);
    }
  }
}

// Forward past the end location: stop there, or carry the overshoot into the
// loop (reflected when the loop is bidirectional).
void Voice::EndReached(uint64_t overshoot) {
  if (!(control_ & kLoop)) {
    position_ = end_;
    control_ |= kStopped;
  } else {
    uint32_t length = end_ > start_ ? end_ - start_ : 0;
    uint32_t carried = length ? uint32_t(overshoot % length) : 0;
    if (control_ & kBidirectional) {
      position_ = length ? end_ - carried : start_;
      control_ |= kDecreasing;
    } else {
      position_ = start_ + carried;
    }
  }
  position_ &= kLocationMask;
  if (control_ & kIrqEnable) waveIrq_ = true;
}

// Backward past the start location: the mirror image of EndReached.
void Voice::StartReached(uint64_t undershoot) {
  if (!(control_ & kLoop)) {
    position_ = start_;
    control_ |= kStopped;
  } else {
    uint32_t length = end_ > start_ ? end_ - start_ : 0;
    uint32_t carried = length ? uint32_t(undershoot % length) : 0;
    if (control_ & kBidirectional) {
      position_ = start_ + carried;
      control_ &= uint8_t(~kDecreasing);
    } else {
      position_ = length ? end_ - carried : end_;
    }
  }
  position_ &= kLocationMask;
  if (control_ & kIrqEnable) waveIrq_ = true;
}

// Bits 5..0 of the rate are a step in 12-bit units; bits 7..6 slow it by 8
// for each count, spread evenly over the frames.
uint32_t Voice::RampIncrement() const {
  return uint32_t(rampRate_ & 0x3F) << (kFractionBits - 3 * (rampRate_ >> 6));
}

// Frames until a ramp moving by `increment` a frame reaches its bound: the
// volume reaches the start bound going down once its 12-bit part is at or
// below it, the end bound going up once at or above it.
uint32_t Voice::FramesToRampBound(uint32_t increment) const {
  const int64_t volume = volume_;
  if (volumeControl_ & kDecreasing) {
    const int64_t above = int64_t((uint32_t(rampStart_) << 4) + 1) << kFractionBits;  // lowest volume not yet there
    if (volume < above) return 1;
    if (increment == 0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(std::min<int64_t>((volume - above) / increment + 1, std::numeric_limits<uint32_t>::max()));
  }
  const int64_t bound = int64_t(uint32_t(rampEnd_) << 4) << kFractionBits;
  if (volume >= bound) return 1;
  if (increment == 0) return std::numeric_limits<uint32_t>::max();
  return uint32_t(std::min<int64_t>((bound - volume + increment - 1) / increment, std::numeric_limits<uint32_t>::max()));
}

void Voice::MoveVolume(uint32_t frames) {
  int64_t moved = int64_t(RampIncrement()) * frames;
  int64_t low = int64_t(rampStart_) << 4;
  int64_t high = int64_t(rampEnd_) << 4;
  if (volumeControl_ & kDecreasing) {
    int64_t v = int64_t(volume_) - moved;
    if (v < (low + 1) << kFractionBits) {
      RampBoundReached(uint32_t(low), uint32_t(high));
    } else {
      volume_ = uint32_t(v);
    }
  } else {
    int64_t v = int64_t(volume_) + moved;
    if (v >= high << kFractionBits) {
      RampBoundReached(uint32_t(high), uint32_t(low));
    } else {
      volume_ = uint32_t(v);
    }
  }
  UpdateGains();
}

// At a ramp bound: hold there and report the ramp stopped, or loop (back
// and forth when bidirectional, else from the other bound).
void Voice::RampBoundReached(uint32_t bound, uint32_t otherBound) {
  if (!(volumeControl_ & kLoop)) {
    volume_ = bound << kFractionBits;
    volumeControl_ |= kStopped;
  } else if (volumeControl_ & kBidirectional) {
    volume_ = bound << kFractionBits;
    volumeControl_ ^= kDecreasing;
  } else {
    volume_ = otherBound << kFractionBits;
  }
  if (volumeControl_ & kIrqEnable) rampIrq_ = true;
}

void Voice::UpdateGains() {
  uint32_t gain = VolumeGain(uint16_t(volume_ >> kFractionBits));
  gainLeft_ = ChannelGain(gain, PanGainLeft(pan_));
  gainRight_ = ChannelGain(gain, PanGainRight(pan_));
}

}  // namespace machine::gf1
