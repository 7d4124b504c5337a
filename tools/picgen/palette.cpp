#include "tools/picgen/palette.h"

#include "tools/picgen/canvas.h"

namespace picgen {
namespace {

struct Rgb {
  int r, g, b;
};

// Five key colours per ramp, spread evenly over its 32 entries.
constexpr Rgb kKeys[8][5] = {
    {{0, 0, 0}, {2, 3, 13}, {8, 15, 35}, {22, 36, 56}, {46, 56, 63}},     // sky
    {{10, 4, 20}, {34, 10, 32}, {58, 26, 18}, {63, 46, 20}, {63, 62, 46}},  // dusk
    {{1, 4, 2}, {4, 14, 6}, {12, 30, 10}, {30, 44, 14}, {50, 56, 30}},    // green
    {{3, 2, 3}, {14, 9, 8}, {30, 20, 13}, {46, 36, 25}, {60, 55, 46}},    // earth
    {{1, 1, 2}, {16, 16, 18}, {32, 32, 34}, {48, 48, 50}, {63, 63, 63}},  // grey
    {{0, 3, 7}, {2, 14, 22}, {8, 32, 40}, {30, 52, 56}, {56, 63, 63}},    // water
    {{4, 0, 0}, {28, 3, 0}, {54, 17, 0}, {63, 41, 5}, {63, 63, 42}},      // fire
    {{6, 3, 0}, {24, 14, 2}, {46, 32, 8}, {60, 50, 20}, {63, 62, 50}},    // gold
};

int Mix(int a, int b, int t, int span) { return (a * (span - t) + b * t + span / 2) / span; }

}  // namespace

Palette SharedPalette() {
  Palette palette{};
  for (int ramp = 0; ramp < 8; ++ramp) {
    for (int i = 0; i < kRampSize; ++i) {
      // Position i of 31 falls between key k and k + 1 (keys at 0, 7.75, ...).
      const int scaled = i * 4;  // in 31sts of the whole ramp, times 4 keys
      const int k = scaled / 31 < 4 ? scaled / 31 : 3;
      const int t = scaled - k * 31;
      const Rgb a = kKeys[ramp][k], b = kKeys[ramp][k + 1];
      uint8_t* entry = &palette[3 * (ramp * kRampSize + i)];
      entry[0] = uint8_t(Mix(a.r, b.r, t, 31));
      entry[1] = uint8_t(Mix(a.g, b.g, t, 31));
      entry[2] = uint8_t(Mix(a.b, b.b, t, 31));
    }
  }
  return palette;
}

}  // namespace picgen
