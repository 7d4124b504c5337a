// "brontile", the show's song: fifteen bars in A minor at 137.5 beats a
// minute, cut to the show's pictures so that every fade, zoom and cut falls
// on something the listener hears: a downbeat with a crash or a kick, and a
// chord change. A bar lasts about as long as a fade's or a zoom's motion
// (123 retraces, 1,755 ms), and the song nudges its tempo by a beat a
// minute for a few rows where the pictures need it. Bar by bar, with what
// the show does meanwhile:
//    0      a chord struck as the screen turns black, ringing (slower: the
//           black hold lasts 132 retraces);
//    1      the intro's groove comes in with the first fade;
//    2-3    the intro over the landscape, a roll into the verse;
//    4-6    verse (orders 2 and 3): the hook over the first zoom, its
//           answer, turning to E;
//    7      E struck as the screen turns black between the scenes, ringing
//           (slower again);
//    8-10   bridge and build (orders 4 and 5): louder, with the second fade;
//    11-13  chorus (order 6 and order 7 from row 32): the hook at full
//           strength over the second zoom, a cadence;
//    14     the last chord, which dies away to silence by order 7 row 63,
//           where the show ends.
// The orders the show waits for (2, 4 and 6) begin with a row of a tick or
// two before their downbeat, which the row before gives up: the show's
// picture follows the position it reads a retrace or two late, and the
// short row puts the downbeat there.
#pragma once
#include "tools/modgen/module.h"
#include "tools/modgen/score.h"

namespace modgen {

// The song without its samples; `usage` receives the notes each instrument
// is played at.
Module ComposeSong(NoteUsage& usage);

}  // namespace modgen
