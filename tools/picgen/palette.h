// The one palette all four pictures are drawn in and stored with: eight
// ramps of 32 colours (see Ramp), colour 0 black.
#pragma once
#include <array>
#include <cstdint>

namespace picgen {

using Palette = std::array<uint8_t, 768>;  // red, green, blue, 0..63 each

Palette SharedPalette();

}  // namespace picgen
