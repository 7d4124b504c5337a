// What a channel gives the card: the period it plays and its volume, as the
// effects of both ways of playing (profile.h) set them.
#pragma once
#include "player/player_state.h"
#include "player/profile.h"
#include "player/tables.h"

namespace player {

// The card plays `period` from this tick on.
inline void Play(ChannelState& c, uint16_t period) {
  c.outPeriod = period;
  c.freqControl = FreqOf(period);
}

// For an effect that plays no pitch of its own: ProTracker writes the
// note's period again (undoing a vibrato or an arpeggio at once); the show's
// player leaves the card as it is (pitchRefreshByEffectNumber).
inline void KeepPitch(ChannelState& c) {
  if (!profile.pitchRefreshByEffectNumber) Play(c, c.period);
}

inline uint16_t MaxVolume() { return profile.volumeCurveTo63 ? 63 : 64; }

// The volume the card plays this tick: the channel's, moved by a tremolo.
inline uint16_t CardVolume(const ChannelState& c) {
  if (profile.tremoloIgnored || c.tremoloDelta == 0) return c.volume;
  int16_t v = int16_t(c.volume + c.tremoloDelta);
  return v < 0 ? 0 : v > 64 ? 64 : uint16_t(v);
}

// The start of a channel's tick: the card's volume as the tick finds it.
inline void BeginTick(ChannelState& c) {
  c.lastVolume = CardVolume(c);
  c.tremoloDelta = 0;
}

// The voice passes start the note again, from where the sample's play
// begins and for its length as they stand now (only ProTracker's 9xx moves
// them, and its second addition on a note's row is for later notes).
inline void Restart(ChannelState& c) {
  c.trigger = kTriggerNote;
  c.startOffset = c.playOffset;
  c.startLength = c.playLength;
}

// E9x, and ProTracker's delayed note: the note again, at its period.
inline void Retrigger(ChannelState& c) {
  Restart(c);
  KeepPitch(c);
}

}  // namespace player
