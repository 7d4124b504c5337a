#include "player/tick_effects.h"

#include "player/tables.h"

namespace player {

namespace {

void NoEffect(ChannelState&, uint8_t) {}

uint16_t ClampVolume(int16_t volume) { return volume < 0 ? 0 : (volume > 63 ? 63 : uint16_t(volume)); }

void SlideVolume(ChannelState& channel, uint8_t param) {
  channel.volume = ClampVolume(int16_t(channel.volume + (param >> 4) - (param & 0x0F)));
}

void TonePortamentoStep(ChannelState& channel, uint8_t speed) {
  uint16_t target = channel.portaTarget;
  if (channel.period < target) {
    uint16_t period = uint16_t(channel.period + speed);
    channel.period = period > target ? target : period;
  } else if (channel.period > target) {
    channel.period = channel.period < speed || uint16_t(channel.period - speed) < target ? target
                                                                                          : uint16_t(channel.period - speed);
  }
  channel.freqControl = FreqOf(channel.period);
}

void VibratoStep(ChannelState& channel, uint8_t speed, uint8_t depth) {
  channel.vibratoPos = uint8_t(channel.vibratoPos + 4 * speed);
  uint16_t delta = uint16_t((SineTable[(channel.vibratoPos >> 2) & 31] * depth) >> 7);
  uint16_t q = (channel.vibratoPos & 0x80) ? uint16_t(channel.period + delta) : uint16_t(channel.period - delta);
  uint16_t smallest = SmallestPeriod(channel.finetuneRow);
  uint16_t largest = LargestPeriod(channel.finetuneRow);
  if (q < smallest) q = smallest;
  if (q > largest) q = largest;
  channel.freqControl = FreqOf(q);
}

void Arpeggio(ChannelState& channel, uint8_t) { channel.freqControl = FreqOf(channel.arpPeriods[channel.arpIndex]); }

void TonePortamento(ChannelState& channel, uint8_t param) { TonePortamentoStep(channel, param); }

void Vibrato(ChannelState& channel, uint8_t param) { VibratoStep(channel, uint8_t(param >> 4), uint8_t(param & 0x0F)); }

void PortamentoAndSlide(ChannelState& channel, uint8_t param) {
  SlideVolume(channel, param);
  TonePortamentoStep(channel, channel.portaSpeed);
}

void VibratoAndSlide(ChannelState& channel, uint8_t param) {
  SlideVolume(channel, param);
  VibratoStep(channel, uint8_t(channel.vibratoSpeed >> 4), channel.vibratoDepth);
}

void VolumeSlide(ChannelState& channel, uint8_t param) {
  uint8_t up = param >> 4;
  uint8_t down = param & 0x0F;
  channel.volume = ClampVolume(up != 0 ? int16_t(channel.volume + up) : int16_t(channel.volume - down));
}

void Extended(ChannelState& channel, uint8_t param) {
  TickExtendedEffects[SubCommandOf(param)](channel, uint8_t(param & 0x0F));
}

void Retrigger(ChannelState& channel, uint8_t y) {
  if (channel.rowTick != y) return;
  channel.rowTick = 0;
  channel.trigger = kTriggerNote;
}

void NoteCut(ChannelState& channel, uint8_t y) {
  if (channel.rowTick != y) return;
  channel.period = 0;
  channel.freqControl = 0;
}

void NoteDelay(ChannelState& channel, uint8_t y) {
  if (channel.rowTick != y) return;
  channel.trigger = kTriggerNote;
  channel.vibratoPos = 0;
  channel.period = channel.portaTarget;
  channel.freqControl = FreqOf(channel.period);
}

}  // namespace

void PortamentoUp(ChannelState& channel, uint8_t param) {
  uint16_t smallest = SmallestPeriod(channel.finetuneRow);
  channel.period = channel.period < param || uint16_t(channel.period - param) < smallest
                       ? smallest
                       : uint16_t(channel.period - param);
  channel.freqControl = FreqOf(channel.period);
}

void PortamentoDown(ChannelState& channel, uint8_t param) {
  uint16_t largest = LargestPeriod(channel.finetuneRow);
  uint16_t period = uint16_t(channel.period + param);
  channel.period = period > largest ? largest : period;
  channel.freqControl = FreqOf(channel.period);
}

constinit const EffectTable<TickEffect> TickEffectTable(NoEffect, {
    {kArpeggio, Arpeggio},
    {kPortamentoUp, PortamentoUp},
    {kPortamentoDown, PortamentoDown},
    {kTonePortamento, TonePortamento},
    {kVibrato, Vibrato},
    {kTonePortamentoVolumeSlide, PortamentoAndSlide},
    {kVibratoVolumeSlide, VibratoAndSlide},
    {kVolumeSlide, VolumeSlide},
    {kExtended, Extended},
});

constinit const EffectTable<TickEffect> TickExtendedEffects(NoEffect, {
    {kRetrigger, Retrigger},
    {kNoteCut, NoteCut},
    {kNoteDelay, NoteDelay},
});

void TickEffects() {
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    ChannelState& channel = channels[c];
    channel.lastVolume = channel.volume;
    ++channel.rowTick;
    if (++channel.arpIndex == 3) channel.arpIndex = 0;
    if (channel.effect == kArpeggio && channel.effectParam == 0) continue;
    TickEffectTable[channel.effect](channel, channel.effectParam);
  }
}

}  // namespace player
