// The song's instruments, synthesised: drums, a bass, a lead, two chord
// pads, a plucked arpeggio voice and a noise sweep.
#pragma once
#include <vector>

#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// All samples in instrument order (sample 1 first). Melodic instruments are
// tuned to sound in tune on average over the notes they are played at, as
// the card plays them.
std::vector<Sample> BuildInstruments(const NoteUsage& usage);

}  // namespace modgen
