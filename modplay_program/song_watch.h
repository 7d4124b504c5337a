// modplay's watch on the song, in front of the player's timer interrupt:
// after each of the player's interrupts it marks row starts (and, when asked,
// song ticks), keeps the row starts for the foreground, and tells when the
// song is over: the order list played once, or the time given is up.
#pragma once
#include "platform/types.h"

namespace modplay_program {

struct RowStart {
  uint32_t ms;
  uint8_t order, row;
};

// stopAtMs: 0 plays until the order list has played once, at most ten
// minutes a round; the order entries before startOrder count as played, and
// the list plays `rounds` times (0: without end). markTicks: mark every
// song tick with each channel's state.
void InstallSongWatch(uint32_t stopAtMs, uint8_t startOrder, uint8_t rounds, bool markTicks);
bool SongOver();
// The next row start not yet taken by the foreground; false when none waits.
bool TakeRowStart(RowStart& row);

}  // namespace modplay_program
