// "brontile", the show's song: eight patterns in A minor at 130 beats a
// minute, one per order. Orders 0-1 are the intro, 2-3 the verse (the first
// zoom), 4-5 a bridge that builds, 6 the chorus (the second zoom) and 7 the
// close, whose row 63 ends the show.
#pragma once
#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// The song without its samples; `usage` receives the notes each instrument
// is played at.
Module ComposeSong(NoteUsage& usage);

}  // namespace modgen
