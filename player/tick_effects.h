// The effects that act on the later ticks of a row (and on the repeated
// ticks 0 of a pattern delay): slides, vibrato, tremolo, arpeggio, tone
// portamento, and through effect E retrigger, note cut and note delay. They
// change only ChannelState.
#pragma once
#include "player/effect.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"

namespace player {

// Every channel's later-tick effect, at the song's tick count.
void TickEffects();

extern const EffectTable<ChannelEffect> TickEffectTable;

// Pitch slides by an amount, held inside their limits: 1xx and 2xx on each
// later tick, and the fine slides E1y and E2y once at a row start.
void PortamentoUp(ChannelState& channel, uint8_t amount);
void PortamentoDown(ChannelState& channel, uint8_t amount);

}  // namespace player
