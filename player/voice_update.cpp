#include "player/voice_update.h"

#include "player/card_access.h"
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

void StartNote(const ChannelState& channel) {
  WriteRegister8(gf1::kVoiceControl, kVoiceStop);
  Settle();
  SetLocation(gf1::kCurrentHigh, channel.sampleStart + channel.startOffset);
  Settle();
  if (channel.prevSampleNum != channel.sampleNum) {
    SetEndAndLoop(channel);
    WriteRegister8(gf1::kVoiceControl, kVoiceStop);
  }
}

void SwapSample(ChannelState& channel) {
  uint16_t offset = CarriedOffset(channel);
  if (channel.startOffset == 0) channel.startOffset = offset;
  SetLocation(gf1::kCurrentHigh, channel.sampleStart + channel.startOffset);
  Settle();
  SetEndAndLoop(channel);
  WriteRegister8(gf1::kVoiceControl, uint8_t(channel.voiceMode));
  Settle();
}

void Reposition(ChannelState& channel) {
  if (channel.trigger == kTriggerNote) {
    StartNote(channel);
  } else if (channel.trigger == kTriggerSwap) {
    if (channel.prevSampleNum != channel.sampleNum) SwapSample(channel);
  } else if (channel.startOffset != 0) {
    SetLocation(gf1::kCurrentHigh, channel.sampleStart + channel.startOffset);
    Settle();
  }
}

void ApplyVolume(const ChannelState& channel) {
  uint16_t from = VolumeLevel(channel.lastVolume);
  uint16_t to = VolumeLevel(channel.volume);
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
    WriteRegister16(gf1::kFrequency, channel.freqControl);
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
