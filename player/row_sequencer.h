// The row sequencer: moves the song through its order list and rows, decodes
// each channel's cell at a row start and applies the row-start effects. It
// changes only SongState and ChannelState; the voice passes carry the
// channels to the card.
#pragma once
#include "formats/protracker_cell.h"
#include "platform/types.h"
#include "player/effect.h"
#include "player/player_state.h"

namespace player {

using protracker::Cell;

void ResetSong();
void SetTempo(uint8_t tempo);
void StartRow();

// The steps of a row start for one channel, in their order of use.
void SampleSetUp(ChannelState& channel, uint16_t sampleNumber);
void NoteSetUp(ChannelState& channel, const Cell& cell);

// Row-start effects, by effect number and by the sub-command of effect E.
typedef void (*RowStartEffect)(ChannelState& channel, uint8_t param);
extern const EffectTable<RowStartEffect> RowStartEffects;
extern const EffectTable<RowStartEffect> RowStartExtendedEffects;

}  // namespace player
