// The row sequencer: counts the song ticks of each row, moves the song
// through its order list and rows (jumps, breaks, and in ProTracker's way
// pattern loops and delays), decodes each channel's cell at a row start, sets
// up its sample and note and applies the row-start effects. It changes only
// SongState and ChannelState; the voice passes carry the channels to the
// card.
#pragma once
#include "formats/protracker_cell.h"
#include "platform/types.h"
#include "player/effect.h"
#include "player/player_state.h"

namespace player {

using protracker::Cell;

// SetRow's value once a pattern's last row has started: GetRow reports 63.
constexpr uint16_t kRowsShown = protracker::kRowsPerPattern;

// A remembered speed << 4 | depth: each nibble of a parameter replaces its
// own unless it is 0.
inline void RememberNibbles(uint8_t& memory, uint8_t param) {
  if (param & 0x0F) memory = uint8_t((memory & 0xF0) | (param & 0x0F));
  if (param & 0xF0) memory = uint8_t((memory & 0x0F) | (param & 0xF0));
}

// The position of a new song: order entry 0 at row 0 (or at the row of a
// pattern break that was pending when the song before was stopped), speed 6,
// the first song tick a row start.
void ResetSong();
// The first pattern played is that of order entry `order`.
void StartAtOrder(uint8_t order);
void SetTempo(uint8_t tempo);

// One song tick, as the tick clock calls it: a row start, a later tick of
// the row, or a repeated tick 0 of a pattern delay.
void SongTick();
// The tick that starts a row (or repeats one), whatever the count.
void StartRow();

// The steps of a row start for one channel, in their order of use.
void SampleSetUp(ChannelState& channel, uint16_t sampleNumber);
void NoteSetUp(ChannelState& channel, const Cell& cell);
// A note starts at `period`, with its vibrato and tremolo from the top.
// (note_set_up.cpp, with the set-ups and 9xx)
void StartNote(ChannelState& channel, uint16_t period);

inline bool IsExtended(const Cell& cell, uint8_t subCommand) {
  return cell.effect == kExtended && SubCommandOf(cell.param) == subCommand;
}

// Row-start effects by effect number, and the sub-commands of effect E at
// the row start and on the later ticks (each looks at the tick's count).
typedef void (*ChannelEffect)(ChannelState& channel, uint8_t param);
extern const EffectTable<ChannelEffect> RowStartEffects;
extern const EffectTable<ChannelEffect> ExtendedEffects;
void SampleOffset(ChannelState& channel, uint8_t param);

}  // namespace player
