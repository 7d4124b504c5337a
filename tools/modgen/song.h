// "brontile", the show's song: eight orders in A minor at 130 beats a
// minute, cut to the show's pictures. Every order is a pattern of its own,
// shortened by a pattern break, so that the song reaches each position the
// show waits for a few seconds after the show's fade or zoom before it:
//   0-1 intro, 32 rows each: the first fade-in, then a short look;
//   2-3 verse, 32 + 16 rows: the first zoom, the thinnest part;
//   4-5 bridge and build, 32 rows each: the second scene fades in, louder;
//   6   chorus, 32 rows: the second zoom, the loudest part;
//   7   close, rows 48..63: the last chord rings out over a ritardando, and
//       row 63, where the show ends, finds it faded.
#pragma once
#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// The song without its samples; `usage` receives the notes each instrument
// is played at.
Module ComposeSong(NoteUsage& usage);

}  // namespace modgen
