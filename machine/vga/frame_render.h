// Turns video memory and the DAC into a picture.
#pragma once
#include <cstdint>

#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace machine {

// A 6-bit DAC level as an 8-bit intensity: level x 255 / 63, rounded.
constexpr uint8_t ScaleLevel(uint8_t level) { return uint8_t((unsigned(level & 0x3F) * 255 + 31) / 63); }

// Mode 0x13: 320 x 200 pixels, one colour number a byte from the window's start.
IndexedFrame IndexGraphics(const uint8_t* window, const Dac& dac);

// 80 x 25 colour text from character/attribute cells, 9 x 16 pixels a cell:
// 720 x 400 as a VGA shows text. The ninth column is background except for
// the line-drawing characters 0xC0..0xDF, which repeat their eighth column so
// that horizontal lines join. Attribute: foreground in bits 0..3, background
// in bits 4..6; blinking and the cursor are not shown. Text colour c is DAC
// entry c.
IndexedFrame IndexText(const uint8_t* cells, const Dac& dac);

// Each pixel's colour number looked up in the palette.
Frame ToRgb(const IndexedFrame& picture);

}  // namespace machine
