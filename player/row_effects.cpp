// The effects that act once, at the start of a row.
#include "player/row_sequencer.h"
#include "player/tables.h"
#include "player/tick_effects.h"

namespace player {

namespace {

void NoEffect(ChannelState&, uint8_t) {}

void Arpeggio(ChannelState& channel, uint8_t param) {
  uint16_t note = NoteOf(channel.period);
  uint16_t up1 = uint16_t(note + (param >> 4));
  uint16_t up2 = uint16_t(note + (param & 0x0F));
  const uint16_t* row = PeriodTable[channel.finetuneRow];
  channel.arpPeriods[0] = row[note];
  channel.arpPeriods[1] = row[up1 > kHighestNote ? kHighestNote : up1];
  channel.arpPeriods[2] = row[up2 > kHighestNote ? kHighestNote : up2];
}

void TonePortamento(ChannelState& channel, uint8_t param) {
  if (param == 0) param = channel.portaSpeed;
  channel.portaSpeed = param;
  channel.effectParam = param;
}

void Vibrato(ChannelState& channel, uint8_t param) {
  uint8_t depth = param & 0x0F;
  uint8_t speed = param & 0xF0;
  if (depth == 0) depth = channel.vibratoDepth;
  if (speed == 0) speed = channel.vibratoSpeed;
  channel.vibratoDepth = depth;
  channel.vibratoSpeed = speed;
  channel.effectParam = uint8_t(speed + depth);
}

void SampleOffset(ChannelState& channel, uint8_t param) {
  uint16_t offset = uint16_t(param << 8);
  if (offset >= channel.sampleEnd) offset = channel.sampleEnd == 0 ? 0 : uint16_t(channel.sampleEnd - 1);
  channel.startOffset = offset;
}

void PositionJump(ChannelState&, uint8_t param) {
  SetRow(63);
  SetOrderPos(param);
}

void SetVolume(ChannelState& channel, uint8_t param) { channel.volume = param >= 0x40 ? 63 : param; }

void PatternBreak(ChannelState&, uint8_t param) {
  SetRow(63);
  if (param >= 0x64) param = 0x63;
  uint16_t target = uint16_t(10 * (param >> 4) + (param & 0x0F));
  song.breakRow = target > 63 ? 63 : target;
}

void SetSpeed(ChannelState&, uint8_t param) {
  if (param == 0) return;
  if (param < 0x20) {
    song.speed = param;
    song.tickCountdown = param;
    return;
  }
  SetTempo(param);
}

void Extended(ChannelState& channel, uint8_t param) {
  RowStartExtendedEffects[SubCommandOf(param)](channel, uint8_t(param & 0x0F));
}

void FineVolumeUp(ChannelState& channel, uint8_t y) {
  uint16_t volume = uint16_t(channel.volume + y);
  channel.volume = volume > 63 ? 63 : volume;
}

void FineVolumeDown(ChannelState& channel, uint8_t y) {
  channel.volume = channel.volume < y ? 0 : uint16_t(channel.volume - y);
}

}  // namespace

constinit const EffectTable<RowStartEffect> RowStartEffects(NoEffect, {
    {kArpeggio, Arpeggio},
    {kTonePortamento, TonePortamento},
    {kVibrato, Vibrato},
    {kSampleOffset, SampleOffset},
    {kPositionJump, PositionJump},
    {kSetVolume, SetVolume},
    {kPatternBreak, PatternBreak},
    {kExtended, Extended},
    {kSetSpeed, SetSpeed},
});

// The fine slides are the later ticks' slides, once, by y.
constinit const EffectTable<RowStartEffect> RowStartExtendedEffects(NoEffect, {
    {kFinePortamentoUp, PortamentoUp},
    {kFinePortamentoDown, PortamentoDown},
    {kFineVolumeUp, FineVolumeUp},
    {kFineVolumeDown, FineVolumeDown},
});

}  // namespace player
