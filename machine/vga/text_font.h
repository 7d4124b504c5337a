// The 8 x 16 text font in code page 437 order, one byte per glyph row with
// the leftmost pixel in bit 7 (generated at build time).
#pragma once
#include <cstdint>

namespace machine {

extern const uint8_t kTextFont[256][16];

}  // namespace machine
