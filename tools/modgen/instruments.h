// The song's instruments, synthesised: drums, a bass in two registers, a
// lead, two chord pads, a plucked arpeggio voice and a noise sweep.
#pragma once
#include <vector>

#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// All samples in instrument order (sample 1 first). Melodic instruments are
// tuned so that every note they are played at, as the card plays it, lies
// within 6 cents of equal temperament; the build fails otherwise.
std::vector<Sample> BuildInstruments(const NoteUsage& usage);

}  // namespace modgen
