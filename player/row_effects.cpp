// The effects that act once, at the start of a row.
#include "player/channel_output.h"
#include "player/row_sequencer.h"
#include "player/tables.h"

namespace player {

namespace {

void NoEffect(ChannelState&, uint8_t) {}

// With memoryAtRowStart, a zero parameter takes the speed kept in portaSpeed, and the result
// overwrites the raw parameter that StartChannel put in effectParam.
void TonePortamento(ChannelState& channel, uint8_t param) {
  if (!profile.memoryAtRowStart) return;
  if (param == 0) param = channel.portaSpeed;
  channel.portaSpeed = param;
  channel.effectParam = param;
}

void Vibrato(ChannelState& channel, uint8_t param) {
  if (!profile.memoryAtRowStart) return;
  RememberNibbles(channel.vibratoCommand, param);
  channel.effectParam = channel.vibratoCommand;
}

void PositionJump(ChannelState&, uint8_t param) {
  // NextPosition adds the 1 back in eight bits: a jump to 0 stores 255 here, which wraps to 0.
  song.songPos = uint8_t(param - 1);  // the next position is the jump's
  // Channels run in ascending order, so this drops the row of a break on an earlier channel, while
  // a break on a later one still sets its own.
  if (!profile.jumpKeepsBreakRow) song.breakPos = 0;
  song.jumpFlag = 1;
  if (profile.jumpShowsRow63) {
    SetRow(kRowsShown);
    SetOrderPos(param);
  }
}

void SetVolume(ChannelState& channel, uint8_t param) { channel.volume = param > MaxVolume() ? MaxVolume() : param; }

void PatternBreak(ChannelState&, uint8_t param) {
  // The nibbles are read as decimal digits: 0x32 is row 32, not 50. Digits above 9 are not
  // refused, so 0x0F gives 15.
  uint16_t row = uint16_t(10 * (param >> 4) + (param & 0x0F));
  if (row > 63) row = profile.breakPastRow63PlaysRow63 ? 63 : 0;
  song.breakPos = uint8_t(row);
  song.jumpFlag = 1;
  if (profile.jumpShowsRow63) SetRow(kRowsShown);
}

void SetSpeed(ChannelState&, uint8_t param) {
  if (param == 0) {
    // SongTick then returns before counting, until ResetSong clears the flag.
    if (!profile.speedZeroIgnored) song.stopped = 1;
  } else if (param < 0x20) {
    song.speed = param;
    song.counter = 0;
  } else {
    SetTempo(param);  // from the next tick on
  }
}

void Extended(ChannelState& channel, uint8_t param) {
  ExtendedEffects[SubCommandOf(param)](channel, uint8_t(param & 0x0F));
}

}  // namespace

constinit const EffectTable<ChannelEffect> RowStartEffects(NoEffect, {
    {kTonePortamento, TonePortamento},
    {kVibrato, Vibrato},
    {kSampleOffset, SampleOffset},
    {kPositionJump, PositionJump},
    {kSetVolume, SetVolume},
    {kPatternBreak, PatternBreak},
    {kExtended, Extended},
    {kSetSpeed, SetSpeed},
});

}  // namespace player
