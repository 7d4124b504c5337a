// ProTracker 2.3's way of playing a song tick (profile.h): its row
// sequencer and effects, on the same channel records, tables and voice
// passes as the show's player.
#pragma once
#include "player/player_state.h"

namespace player {

// One song tick: a row start or a later tick, with pattern delay, pattern
// loop, jumps and breaks as ProTracker sequences them. Reached through
// proTrackerTick, which UseProTrackerProfile sets, so that a program that
// never plays ProTracker's way (the show) does not carry it.
void ProTrackerTick();
extern void (*proTrackerTick)();
// The song position for a new song, and the tick counter so that the first
// tick starts the first row.
void ProTrackerResetSong();
// Pattern pairs: the order entries name pairs (FLT8).
extern uint8_t protrackerPatternPairs;

}  // namespace player
