// How long a song plays in this player: the program runs on a virtual PC
// with no card, so nothing is mixed, on the same emulated timer, and its
// marks tell from where the song started to the tick it ended.
#pragma once
#include <optional>

#include "frontends/modplay/program_session.h"
#include "machine/core/machine.h"

namespace modplay {

// Emulated clocks from the song's start to its end; none when the program
// did not start the song (the module could not be loaded).
std::optional<machine::Clocks> SongLength(const machine::MachineConfig& config, const ProgramRequest& request);

}  // namespace modplay
