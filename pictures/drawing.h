// Putting a loaded picture on the mode-0x13 screen: at full size, or scaled
// by step/128 around a centre, sampling the nearest source pixel. Screen
// offsets are y * 320 + x modulo 65,536: no clipping, no transparent colour.
#pragma once
#include "platform/types.h"

namespace pictures {

// Top-left pixel at (x, y); the height must be 1..256 (fatal error 201).
void DrawPicture(uint8_t slot, uint16_t x, uint16_t y);

// Scaled by step/128 and centred on (x, y); a zoomed width or height of 0 is
// a division by zero (fatal error 200) before anything is drawn.
void ZoomPicture(uint8_t slot, uint16_t x, uint16_t y, uint16_t step);

}  // namespace pictures
