// The effects that act on the later ticks of a row: slides, vibrato,
// arpeggio, tone portamento, retrigger, note cut and note delay. They change
// only ChannelState.
#pragma once
#include "player/effect.h"
#include "player/player_state.h"

namespace player {

void TickEffects();

// Later-tick effects, by effect number and by the sub-command of effect E.
typedef void (*TickEffect)(ChannelState& channel, uint8_t param);
extern const EffectTable<TickEffect> TickEffectTable;
extern const EffectTable<TickEffect> TickExtendedEffects;

// Pitch slides by an amount, held inside the finetune row's periods: 1xx and
// 2xx on each later tick, and the fine slides E1y and E2y once at a row start.
void PortamentoUp(ChannelState& channel, uint8_t amount);
void PortamentoDown(ChannelState& channel, uint8_t amount);

}  // namespace player
