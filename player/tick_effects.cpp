#include "player/tick_effects.h"

#include "player/channel_output.h"
#include "player/tables.h"

namespace player {

namespace {

constexpr uint16_t kLowestSlidePeriod = 113;  // ProTracker's limits, for every finetune
constexpr uint16_t kHighestSlidePeriod = 856;

// ProTracker's vibrato and tremolo half-wave: 255 x sin(pi x i / 32),
// truncated.
const uint8_t kProTrackerSine[32] = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24,
};

uint16_t Clamp(int16_t value, uint16_t highest) { return value < 0 ? 0 : value > int16_t(highest) ? highest : uint16_t(value); }

void VolumeSlide(ChannelState& channel, uint8_t param) {
  uint8_t up = param >> 4;
  uint8_t down = param & 0x0F;
  channel.volume = Clamp(up != 0 ? int16_t(channel.volume + up) : int16_t(channel.volume - down), MaxVolume());
}

// The volume slide of 5xy and 6xy.
void CombinedVolumeSlide(ChannelState& channel, uint8_t param) {
  if (!profile.combinedSlidesSubtract) return VolumeSlide(channel, param);
  channel.volume = Clamp(int16_t(channel.volume + (param >> 4) - (param & 0x0F)), MaxVolume());
}

// The first note of the finetune's row whose period is not above `period`
// (ProTracker's scans); 35 when none is.
uint16_t ScanNote(uint16_t finetuneRow, uint16_t period) {
  for (uint16_t n = 0; n < kNotesPerRow; ++n)
    if (period >= PeriodTable[finetuneRow][n]) return n;
  return kHighestNote;
}

// ProTracker's period table holds 37 words a finetune, the last 0, one row
// after another: an arpeggio past B-3 reads on into the next row (the first
// note past it is silent, the next ones the next finetune's lowest).
uint16_t FlatPeriod(uint16_t finetuneRow, uint16_t index) {
  uint16_t row = uint16_t(finetuneRow + index / 37);
  uint16_t note = uint16_t(index % 37);
  if (row >= kFinetuneRows || note == 36) return 0;
  return PeriodTable[row][note];
}

void Arpeggio(ChannelState& channel, uint8_t param) {
  if (param == 0) return KeepPitch(channel);
  const uint8_t step = uint8_t(song.counter % 3);
  const uint16_t up = step == 0 ? 0 : step == 1 ? uint16_t(param >> 4) : uint16_t(param & 0x0F);
  if (profile.arpeggioHeldAtB3) {
    uint16_t note = uint16_t(NoteOf(channel.period) + up);
    return Play(channel, PeriodTable[channel.finetuneRow][note > kHighestNote ? kHighestNote : note]);
  }
  if (step == 0) return Play(channel, channel.period);
  Play(channel, FlatPeriod(channel.finetuneRow, uint16_t(ScanNote(channel.finetuneRow, channel.period) + up)));
}

void TonePortamentoStep(ChannelState& channel) {
  const uint16_t speed = channel.portaSpeed;
  const uint16_t target = channel.portaTarget;
  if (profile.portamentoTargetKept) {
    if (channel.period < target) {
      uint16_t period = uint16_t(channel.period + speed);
      channel.period = period > target ? target : period;
    } else if (channel.period > target) {
      channel.period = channel.period < speed || uint16_t(channel.period - speed) < target
                           ? target
                           : uint16_t(channel.period - speed);
    }
    return Play(channel, channel.period);
  }
  // Once reached the target is cleared, so that a later 3xx without a note
  // does not slide back; with glissando the card keeps to the notes.
  if (target == 0) return;
  if (channel.tonePortaUp) {
    channel.period = channel.period < speed ? 0 : uint16_t(channel.period - speed);
    if (channel.period <= target) channel.portaTarget = 0;
  } else {
    channel.period = uint16_t(channel.period + speed);
    if (channel.period >= target) channel.portaTarget = 0;
  }
  if (channel.portaTarget == 0) channel.period = target;
  uint16_t row = channel.finetuneRow;
  Play(channel, channel.glissando ? PeriodTable[row][ScanNote(row, channel.period)] : channel.period);
}

// One value of a waveform at a position: sine, ramp down, square (3 is a
// square too in ProTracker). rampSign: the position whose sign the ramp
// follows, which for the tremolo is the vibrato's (ProTracker's slip).
uint16_t Wave(uint8_t waveform, uint8_t position, uint8_t rampSign) {
  uint8_t index = uint8_t((position >> 2) & 31);
  switch (waveform & 3) {
    case 0: return profile.sineRounded ? SineTable[index] : kProTrackerSine[index];
    case 1: return (rampSign & 0x80) ? uint16_t(255 - index * 8) : uint16_t(index * 8);
    default: return 255;
  }
}

// ProTracker's vibrato uses its position, then moves it; the first half of
// a cycle lowers the pitch, and the swing is not held in the row.
void VibratoStep(ChannelState& channel) {
  const uint8_t step = uint8_t((channel.vibratoCommand >> 2) & 0x3C);
  if (profile.vibratoMovesFirst) channel.vibratoPos = uint8_t(channel.vibratoPos + step);
  uint16_t delta = uint16_t((Wave(channel.waveControl, channel.vibratoPos, channel.vibratoPos) *
                             (channel.vibratoCommand & 0x0F)) >> 7);
  bool lower = (channel.vibratoPos & 0x80) == 0;
  if (profile.vibratoMirrored) lower = !lower;
  uint16_t period = lower ? uint16_t(channel.period + delta) : uint16_t(channel.period - delta);
  if (profile.vibratoHeldInTheRow) {
    // A negative swing wrapped to a large period counts as above the largest.
    uint16_t smallest = SmallestPeriod(channel.finetuneRow), largest = LargestPeriod(channel.finetuneRow);
    period = period < smallest ? smallest : period > largest ? largest : period;
  }
  Play(channel, period);
  if (!profile.vibratoMovesFirst) channel.vibratoPos = uint8_t(channel.vibratoPos + step);
}

void TonePortamento(ChannelState& channel, uint8_t param) {
  if (param) channel.portaSpeed = param;
  TonePortamentoStep(channel);
}

void Vibrato(ChannelState& channel, uint8_t param) {
  RememberNibbles(channel.vibratoCommand, param);
  VibratoStep(channel);
}

void PortamentoAndSlide(ChannelState& channel, uint8_t param) {
  CombinedVolumeSlide(channel, param);
  TonePortamentoStep(channel);
}

void VibratoAndSlide(ChannelState& channel, uint8_t param) {
  CombinedVolumeSlide(channel, param);
  VibratoStep(channel);
}

// The tremolo moves the card's volume, not the channel's: the same
// waveforms, a depth shifted right by 6.
void Tremolo(ChannelState& channel, uint8_t param) {
  KeepPitch(channel);
  if (profile.tremoloIgnored) return;
  RememberNibbles(channel.tremoloCommand, param);
  int16_t delta = int16_t((Wave(uint8_t(channel.waveControl >> 4), channel.tremoloPos, channel.vibratoPos) *
                           (channel.tremoloCommand & 0x0F)) >> 6);
  channel.tremoloDelta = int8_t((channel.tremoloPos & 0x80) ? -delta : delta);
  channel.tremoloPos = uint8_t(channel.tremoloPos + ((channel.tremoloCommand >> 2) & 0x3C));
}

void SlideVolume(ChannelState& channel, uint8_t param) {
  KeepPitch(channel);
  VolumeSlide(channel, param);
}

void Extended(ChannelState& channel, uint8_t param) {
  ExtendedEffects[SubCommandOf(param)](channel, uint8_t(param & 0x0F));
}

// Effects without a later-tick action of their own.
void HoldPitch(ChannelState& channel, uint8_t) { KeepPitch(channel); }

}  // namespace

void PortamentoUp(ChannelState& channel, uint8_t amount) {
  uint16_t smallest = profile.slidesHeldInTheRow ? SmallestPeriod(channel.finetuneRow) : kLowestSlidePeriod;
  channel.period = channel.period < amount || uint16_t(channel.period - amount) < smallest
                       ? smallest
                       : uint16_t(channel.period - amount);
  Play(channel, channel.period);
}

void PortamentoDown(ChannelState& channel, uint8_t amount) {
  uint16_t largest = profile.slidesHeldInTheRow ? LargestPeriod(channel.finetuneRow) : kHighestSlidePeriod;
  uint16_t period = uint16_t(channel.period + amount);
  channel.period = period > largest ? largest : period;
  Play(channel, channel.period);
}

constinit const EffectTable<ChannelEffect> TickEffectTable(HoldPitch, {
    {kArpeggio, Arpeggio},
    {kPortamentoUp, PortamentoUp},
    {kPortamentoDown, PortamentoDown},
    {kTonePortamento, TonePortamento},
    {kVibrato, Vibrato},
    {kTonePortamentoVolumeSlide, PortamentoAndSlide},
    {kVibratoVolumeSlide, VibratoAndSlide},
    {kTremolo, Tremolo},
    {kVolumeSlide, SlideVolume},
    {kExtended, Extended},
});

void TickEffects() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    BeginTick(channel);
    TickEffectTable[channel.effect](channel, channel.effectParam);
  }
}

}  // namespace player
