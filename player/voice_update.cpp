/*
 * Writes the channel records to the card's voices in two passes. RampDownPass fades the voices
 * that are about to jump, and SetUpPass, which has to follow it, moves them, sets volume and
 * frequency and starts the notes. IsRestarting decides who is faded and must agree with the cases
 * in which Reposition moves a voice. The passes share lastVolume, trigger and startOffset, and
 * SetUpPass clears the last two when it is done.
 */
#include "player/voice_update.h"

#include "player/card_access.h"
#include "player/tables.h"

namespace player {

namespace {

// How far the voice has got into its previous sample, from the card's
// current location; clamped inside the new sample.
uint16_t CarriedOffset(const ChannelState& channel) {
  uint16_t high = ReadVoiceRegister16(kRegLocationHigh);
  uint16_t low = ReadVoiceRegister16(kRegLocationLow);
  // Joins the whole-byte address and drops the fraction: high 0x20 and low 0x0600 give 0x1003.
  // Only 16 bits are kept, which suits the subtraction below because the sample start is cut the
  // same way.
  uint16_t position = uint16_t((high << 7) | ((low >> 9) & 0x7F));
  // A channel with no sample before this one has no position to carry: the
  // new sample starts from its beginning.
  uint16_t previous = channel.prevSampleNum;
  uint16_t offset = 0;
  if (previous >= 1 && previous <= kSampleSlots)
    offset = uint16_t(position - uint16_t(sampleTable.dramStart[previous - 1]));
  // A position before the old sample wraps to a large offset and is caught here as well.
  if (offset >= channel.sampleEnd) offset = channel.sampleEnd == 0 ? 0 : uint16_t(channel.sampleEnd - 1);
  return offset;
}

void SetEndAndLoop(const ChannelState& channel) {
  SetLocation(kRegEndHigh, channel.sampleStart + channel.sampleEnd);
  SetLocation(kRegLoopStartHigh, channel.sampleStart + channel.loopStart);
}

void StartNote(const ChannelState& channel) {
  WriteRegister8(kRegVoiceControl, kVoiceStop);
  Settle();
  SetLocation(kRegLocationHigh, channel.sampleStart + channel.startOffset);
  Settle();
  // The end and loop registers still hold the right values when the same sample plays again.
  if (channel.prevSampleNum != channel.sampleNum) {
    SetEndAndLoop(channel);
    WriteRegister8(kRegVoiceControl, kVoiceStop);
  }
}

void SwapSample(ChannelState& channel) {
  uint16_t offset = CarriedOffset(channel);
  // An offset set for the row takes precedence over the carried position.
  if (channel.startOffset == 0) channel.startOffset = offset;
  SetLocation(kRegLocationHigh, channel.sampleStart + channel.startOffset);
  Settle();
  SetEndAndLoop(channel);
  WriteRegister8(kRegVoiceControl, uint8_t(channel.voiceMode));
  Settle();
}

void Reposition(ChannelState& channel) {
  if (channel.trigger == kTriggerNote) {
    StartNote(channel);
  } else if (channel.trigger == kTriggerSwap) {
    if (channel.prevSampleNum != channel.sampleNum) SwapSample(channel);
  } else if (channel.startOffset != 0) {
    SetLocation(kRegLocationHigh, channel.sampleStart + channel.startOffset);
    Settle();
  }
}

void ApplyVolume(const ChannelState& channel) {
  uint16_t from = VolumeLevel(channel.lastVolume);
  uint16_t to = VolumeLevel(channel.volume);
  WriteRegister8(kRegVolumeControl, kRampStop);
  // Levels with the same high byte, such as 0xDF10 and 0xDF80, are too close to need a ramp.
  if ((from >> 8) == (to >> 8)) {
    WriteRegister16(kRegVolume, to);
  } else if (from > to) {
    // Ramp start takes the lower level in both directions; the control byte sets the direction.
    WriteRegister16(kRegRampStart, to);
    WriteRegister16(kRegRampEnd, from);
    WriteRegister8(kRegVolumeControl, kRampDown);
  } else {
    WriteRegister16(kRegRampStart, from);
    WriteRegister16(kRegRampEnd, to);
    WriteRegister8(kRegVolumeControl, kRampUp);
  }
}

}  // namespace

bool IsRestarting(const ChannelState& channel) {
  switch (channel.trigger) {
    case kTriggerNote: return true;
    case kTriggerSwap: return channel.sampleNum != channel.prevSampleNum;
    default: return channel.startOffset != 0;
  }
}

void RampDownPass() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    if (!IsRestarting(channel)) continue;
    uint16_t level = VolumeLevel(channel.lastVolume);
    // The voice is now silent, so ApplyVolume must ramp up from volume 0, not from the old level.
    channel.lastVolume = 0;
    WriteRegister8(kRegVolumeControl, kRampStop);
    WriteRegister16(kRegRampStart, kSilenceLevel);
    WriteRegister16(kRegRampEnd, level);
    WriteRegister8(kRegVolumeControl, kRampDown);
  }
}

void SetUpPass() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    Reposition(channel);
    ApplyVolume(channel);
    WriteRegister16(kRegFrequency, channel.freqControl);
  }
  // Notes start in a second loop, once every voice is programmed, so that they begin close
  // together.
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    SelectVoice(uint8_t(c));
    if (channel.trigger == kTriggerNote) {
      WriteRegister8(kRegVoiceControl, uint8_t(channel.voiceMode));
      Settle();
    }
    channel.trigger = kTriggerNone;
    channel.startOffset = 0;
  }
}

}  // namespace player
