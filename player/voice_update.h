// The two voice passes that carry the channel records to the card after a
// song tick: a fast ramp to silence for the voices about to jump, then the
// repositioning, volume, frequency and note starts.
#pragma once
#include "player/player_state.h"

namespace player {

bool IsRestarting(const ChannelState& channel);
void RampDownPass();
void SetUpPass();

}  // namespace player
