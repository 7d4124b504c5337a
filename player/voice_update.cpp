#include "player/voice_update.h"

#include "player/card_access.h"
#include "player/channel_output.h"
#include "player/profile.h"
#include "player/tables.h"

namespace player {

namespace {

// How far the voice has got into its previous sample, from the card's
// current location; clamped inside the new sample.
uint16_t CarriedOffset(const ChannelState& channel) {
  uint16_t high = ReadVoiceRegister16(gf1::kCurrentHigh);
  uint16_t low = ReadVoiceRegister16(gf1::kCurrentLow);
  uint16_t position = uint16_t((high << 7) | ((low >> 9) & 0x7F));
  // A channel with no sample before this one has no position to carry: the
  // new sample starts from its beginning.
  uint16_t previous = channel.prevSampleNum;
  uint16_t offset = 0;
  if (previous >= 1 && previous <= kSampleSlots)
    offset = uint16_t(position - uint16_t(sampleTable.dramStart[previous - 1]));
  if (offset >= channel.sampleEnd) offset = channel.sampleEnd == 0 ? 0 : uint16_t(channel.sampleEnd - 1);
  return offset;
}

void SetEndAndLoop(const ChannelState& channel) {
  SetLocation(gf1::kEndHigh, channel.sampleStart + channel.sampleEnd);
  SetLocation(gf1::kStartHigh, channel.sampleStart + channel.loopStart);
}

// The voice's whole card address, from its current location.
uint32_t CardLocation() {
  uint16_t high = ReadVoiceRegister16(gf1::kCurrentHigh);
  uint16_t low = ReadVoiceRegister16(gf1::kCurrentLow);
  return (uint32_t(high & 0x1FFF) << 7) | uint32_t((low >> 9) & 0x7F);
}

// A note starts from its offset. The show's player ends it at the sample's
// end, or at its loop's end where the loop takes over at once (loopsAtOnce).
// ProTracker's play runs from where it begins for its length, and then the
// loop takes over: the card does it at once where the two end together,
// and else at the voice's first pass over the end (one-shot loops, and a
// 9xx past the loop's end).
void StartVoice(ChannelState& channel) {
  WriteRegister8(gf1::kVoiceControl, kVoiceStop);
  Settle();
  const uint32_t begin = channel.sampleStart + channel.startOffset;
  SetLocation(gf1::kCurrentHigh, begin);
  Settle();
  if (profile.endAndLoopOnlyForANewSample && channel.prevSampleNum == channel.sampleNum) return;
  if (profile.loopsAtOnce) {
    SetEndAndLoop(channel);
    WriteRegister8(gf1::kVoiceControl, kVoiceStop);
    return;
  }
  const uint32_t firstEnd = begin + channel.startLength;
  const uint32_t loopStart = channel.sampleStart + channel.loopStart;
  SetLocation(gf1::kEndHigh, firstEnd);
  SetLocation(gf1::kStartHigh, loopStart);
  WriteRegister8(gf1::kVoiceControl, kVoiceStop);
  channel.cardLoopStart = loopStart;
  channel.lastLocation = begin;
  channel.noteStarted = 1;
  channel.pendingLoop = 0;
  if (channel.voiceMode && firstEnd != channel.sampleStart + channel.loopEnd) {
    channel.pendingLoop = 1;
    channel.pendingStart = loopStart;
    channel.pendingEnd = channel.sampleStart + channel.loopEnd;
  }
}

// A sample given without a note, in the show's player (sampleSwapsAtOnce):
// the voice goes on in the new sample from where it had got to.
void SwapSample(ChannelState& channel) {
  uint16_t offset = CarriedOffset(channel);
  if (channel.startOffset == 0) channel.startOffset = offset;
  SetLocation(gf1::kCurrentHigh, channel.sampleStart + channel.startOffset);
  Settle();
  SetEndAndLoop(channel);
  WriteRegister8(gf1::kVoiceControl, uint8_t(channel.voiceMode));
  Settle();
}

// ... and in ProTracker's way: the voice plays on, and the new sample's loop
// (or silence, for a sample without one) takes over when the voice passes
// its present end.
void QueueSample(ChannelState& channel) {
  channel.pendingLoop = channel.voiceMode ? 1 : 2;
  channel.pendingStart = channel.sampleStart + channel.loopStart;
  channel.pendingEnd = channel.sampleStart + channel.loopEnd;
  channel.lastLocation = CardLocation();
}

// A queued change, once the voice has stopped or wrapped since the last pass.
void FollowLoop(ChannelState& channel) {
  bool stopped = (ReadRegister8(uint8_t(gf1::kVoiceControl + gf1::kReadSelect)) & gf1::kStopped) != 0;
  uint32_t location = CardLocation();
  if (!stopped && location >= channel.lastLocation) {
    channel.lastLocation = location;
    return;
  }
  if (channel.pendingLoop == 2) {
    WriteRegister8(gf1::kVoiceControl, kVoiceStop);
  } else {
    SetLocation(gf1::kEndHigh, channel.pendingEnd);
    SetLocation(gf1::kStartHigh, channel.pendingStart);
    uint32_t length = channel.pendingEnd - channel.pendingStart;
    uint32_t into = stopped || location < channel.cardLoopStart ? 0 : location - channel.cardLoopStart;
    if (length != 0 && (stopped || location < channel.pendingStart || location >= channel.pendingEnd))
      SetLocation(gf1::kCurrentHigh, channel.pendingStart + into % length);
    // A voice that played a note and ended still runs on the Amiga (through
    // the sample's idle word), so the new loop sounds; one that never played
    // stays silent.
    if (stopped && channel.noteStarted) WriteRegister8(gf1::kVoiceControl, gf1::kLoop);
    channel.cardLoopStart = channel.pendingStart;
  }
  channel.pendingLoop = 0;
}

bool SampleChanged(const ChannelState& channel) {
  return channel.trigger == kTriggerSwap && channel.prevSampleNum != channel.sampleNum;
}

void Reposition(ChannelState& channel) {
  if (channel.trigger == kTriggerNote) return StartVoice(channel);
  if (SampleChanged(channel)) {
    if (profile.sampleSwapsAtOnce) return SwapSample(channel);
    QueueSample(channel);
  } else if (channel.trigger == kTriggerNone && channel.startOffset != 0) {
    // The show's 9xx on a row without a note (offsetWithoutMemory).
    SetLocation(gf1::kCurrentHigh, channel.sampleStart + channel.startOffset);
    Settle();
  }
  if (channel.pendingLoop) FollowLoop(channel);
}

// ProTracker's Paula plays a period's exact rate, the card only to its step
// (two units of frequency control: 2 % of the rate at period 856). In
// ProTracker's way each set-up pass gives the voice the step below the
// exact rate or the one above it, carrying what is left from pass to pass,
// so that over a few ticks the rate is exact and a held note keeps its
// phase against the Amiga's; a note starts from the nearest step.
uint16_t CardFrequency(ChannelState& channel) {
  if (profile.pitchFromShowClock || channel.outPeriod == 0) return channel.freqControl;
  if (channel.trigger == kTriggerNote) channel.rateCarry = 0x8000;
  PalRate rate = PalRateOf(channel.outPeriod);
  uint32_t carry = uint32_t(channel.rateCarry) + rate.fraction;
  channel.rateCarry = uint16_t(carry);
  uint32_t half = rate.halfSteps + (carry >> 16);
  return half > 0x7FFF ? 0xFFFE : uint16_t(half * 2);
}

void ApplyVolume(const ChannelState& channel) {
  uint16_t from = VolumeLevel(channel.lastVolume);
  uint16_t to = VolumeLevel(CardVolume(channel));
  WriteRegister8(gf1::kVolumeControl, kRampStop);
  if ((from >> 8) == (to >> 8)) {
    WriteRegister16(gf1::kVolume, to);
  } else if (from > to) {
    WriteRegister16(gf1::kRampStart, to);
    WriteRegister16(gf1::kRampEnd, from);
    WriteRegister8(gf1::kVolumeControl, kRampDown);
  } else {
    WriteRegister16(gf1::kRampStart, from);
    WriteRegister16(gf1::kRampEnd, to);
    WriteRegister8(gf1::kVolumeControl, kRampUp);
  }
}

}  // namespace

bool IsRestarting(const ChannelState& channel) {
  switch (channel.trigger) {
    case kTriggerNote: return true;
    case kTriggerSwap: return profile.sampleSwapsAtOnce && channel.sampleNum != channel.prevSampleNum;
    default: return channel.startOffset != 0;
  }
}

void RampDownPass() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    if (!IsRestarting(channel)) continue;
    uint16_t level = VolumeLevel(channel.lastVolume);
    channel.lastVolume = 0;
    WriteRegister8(gf1::kVolumeControl, kRampStop);
    WriteRegister16(gf1::kRampStart, kSilenceLevel);
    WriteRegister16(gf1::kRampEnd, level);
    WriteRegister8(gf1::kVolumeControl, kRampDown);
  }
}

void SetUpPass() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    Reposition(channel);
    ApplyVolume(channel);
    WriteRegister16(gf1::kFrequency, CardFrequency(channel));
  }
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    if (channel.trigger == kTriggerNote) {
      WriteRegister8(gf1::kVoiceControl, uint8_t(channel.voiceMode));
      Settle();
    }
    channel.trigger = kTriggerNone;
    channel.startOffset = 0;
  }
}

}  // namespace player
