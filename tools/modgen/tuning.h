// How a note in a pattern becomes a playback rate on our card: the pattern
// holds a ProTracker period, the player turns it into a frequency-control
// value (about 43 Hz a unit, rounded), and the card, at 14 voices, steps
// through the sample by (value >> 1) / 512 samples per 44,100 Hz frame.
#pragma once
#include <cstdint>

namespace modgen {

constexpr int kNoteCount = 36;  // C-1 .. B-3, note index 0 .. 35

// The finetune-0 period of a note index.
uint16_t NotePeriod(int note);
// The rate in Hz at which the card plays a sample for this note.
double CardRate(int note);

}  // namespace modgen
