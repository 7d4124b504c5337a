// "brontile", the show's song: eight orders in A minor at 135 beats a
// minute, where a bar lasts as long as a zoom. Every order is a pattern of
// its own, the first six shortened to two bars by a pattern break, so that
// the song reaches each position the show waits for a few seconds after the
// show's fade or zoom before it:
//   0-1 intro: the first fade-in, then a short look;
//   2-3 verse: the first zoom, the thinnest part; the lead's two-bar hook
//       and its answer;
//   4-5 bridge and build: the second scene fades in;
//   6   chorus, 64 rows: the second zoom over its first bar, the hook at full
//       strength and its answer, the loudest part;
//   7   the hook once more, a cadence, and the last chord, which rings under
//       a ritardando up to row 63, where the show ends.
#pragma once
#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// The song without its samples; `usage` receives the notes each instrument
// is played at.
Module ComposeSong(NoteUsage& usage);

}  // namespace modgen
