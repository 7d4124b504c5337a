// The one palette all four pictures are drawn in: four ramps of 64 colours
// (see Ramp), each starting at black, so colour 0 is black.
#pragma once
#include <array>
#include <cstdint>

namespace picgen {

using Palette = std::array<uint8_t, 768>;  // red, green, blue, 0..63 each

// Levels reach 62 at most, so that the fade's target can lie one above.
Palette SharedPalette();

// The palette the show's fade-ins aim at, stored with the fourth picture.
// Their last step gives (level * 127) >> 7 of it before the show switches to
// the first picture's palette: one level above each shown level (black stays
// black) lands that step on the shown colours exactly, with no jump after it.
Palette FadeTarget(const Palette& shown);

}  // namespace picgen
