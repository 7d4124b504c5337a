// The palettes the BIOS loads on a mode set.
#pragma once
#include "machine/vga/dac.h"

namespace machine {

// Mode 0x13: the standard VGA 256-colour palette (16 text colours, 16 greys,
// nine 24-colour hue rings at three intensities and three saturations,
// eight black).
const Dac::Table& DefaultGraphicsPalette();
// Text modes: the 16 text colours in entries 0..15, the rest black.
const Dac::Table& DefaultTextPalette();

}  // namespace machine
