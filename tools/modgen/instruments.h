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

// The pads swell in over their first 0.4 s; a sample offset of this many
// 256-byte pages starts a chord past the swell, struck rather than bowed.
int PadSwellPages();

}  // namespace modgen
