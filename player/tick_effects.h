// The effects that act on the later ticks of a row: slides, vibrato,
// arpeggio, tone portamento, retrigger, note cut and note delay. They change
// only ChannelState.
#pragma once
#include "player/player_state.h"

namespace player {

void TickEffects();

// Later-tick effects, by effect number and by the sub-command of effect E.
typedef void (*TickEffect)(ChannelState& channel, uint8_t param);
extern const TickEffect TickEffectTable[16];
extern const TickEffect TickExtendedEffects[16];

}  // namespace player
