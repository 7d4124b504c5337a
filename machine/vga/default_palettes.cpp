#include "machine/vga/default_palettes.h"

namespace machine {

namespace {

constexpr DacColour kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},   {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ring's five levels from low to high: intensity high, medium, low,
// each at high, moderate and low saturation.
constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// The 24 hues of a ring from blue through magenta, red, yellow, green and
// cyan back towards blue: one component rises or falls a level per step.
void FillRing(DacColour* out, const uint8_t* level) {
  int r = 0, g = 0, b = 4;
  const int steps[6][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int side = 0; side < 6; ++side) {
    for (int i = 0; i < 4; ++i) {
      *out++ = DacColour{level[r], level[g], level[b]};
      r += steps[side][0];
      g += steps[side][1];
      b += steps[side][2];
    }
  }
}

Dac::Table MakeGraphicsPalette() {
  Dac::Table t{};
  for (int i = 0; i < 16; ++i) t[i] = kTextColours[i];
  for (int i = 0; i < 16; ++i) t[16 + i] = DacColour{kGreys[i], kGreys[i], kGreys[i]};
  for (int ring = 0; ring < 9; ++ring) FillRing(&t[32 + 24 * ring], kRingLevels[ring]);
  return t;  // 248..255 stay black
}

Dac::Table MakeTextPalette() {
  Dac::Table t{};
  for (int i = 0; i < 16; ++i) t[i] = kTextColours[i];
  return t;
}

}  // namespace

const Dac::Table& DefaultGraphicsPalette() {
  static const Dac::Table table = MakeGraphicsPalette();
  return table;
}

const Dac::Table& DefaultTextPalette() {
  static const Dac::Table table = MakeTextPalette();
  return table;
}

}  // namespace machine
