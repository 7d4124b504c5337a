// Palette and screen control: the BIOS mode switch, the DAC loads and fades,
// clearing the screen. Everything visible is paced by platform::WaitRetrace.
#pragma once
#include "platform/types.h"

namespace pictures {

// BIOS video service with the whole word: high byte 0 = set mode, low byte
// the mode (0x0013 graphics, 0x0003 text).
void SetVideoMode(uint16_t mode);

// Each writes all 256 DAC colours, index then red, green, blue, colour 0 first.
void SetPalette(uint8_t slot);
void BlackPalette();
// (from x (127 - step) + to x step) >> 7 per level; step 0..127.
void CrossfadePalette(uint8_t from, uint8_t to, uint8_t step);
// 64 steps from black to the slot's palette, delay + 1 retraces before each.
void FadeInPalette(uint8_t slot, uint8_t delay);

// Colour 0 over the 64,000 visible bytes of the video window.
void ClearScreen();

}  // namespace pictures
