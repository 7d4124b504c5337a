// The one palette all four pictures are drawn in and stored with: four
// ramps of 64 colours (see Ramp), each starting at black, so colour 0 is
// black.
#pragma once
#include <array>
#include <cstdint>

namespace picgen {

using Palette = std::array<uint8_t, 768>;  // red, green, blue, 0..63 each

Palette SharedPalette();

}  // namespace picgen
