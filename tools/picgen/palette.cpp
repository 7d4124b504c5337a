#include "tools/picgen/palette.h"

#include "tools/picgen/canvas.h"

namespace picgen {
namespace {

struct Key {
  double at;  // position on the ramp, 0..1
  int r, g, b;
};

// Each ramp climbs from black through its key colours; the keys are spaced
// so that neighbouring entries differ by at most two DAC levels, which the
// eye does not see as a band.
constexpr Key kKeys[kRampCount][7] = {
    // dusk: night blue, violet, rose, orange, pale gold
    {{0, 0, 0, 0}, {0.15, 3, 3, 14}, {0.35, 14, 7, 30}, {0.55, 36, 12, 38}, {0.72, 54, 24, 32},
     {0.87, 62, 42, 20}, {1, 63, 60, 44}},
    // gold: brown, bronze, gold, white-hot
    {{0, 0, 0, 0}, {0.2, 12, 5, 1}, {0.45, 36, 18, 3}, {0.7, 57, 38, 8}, {0.85, 63, 53, 24},
     {0.95, 63, 61, 44}, {1, 63, 63, 54}},
    // sea: deep teal up to foam
    {{0, 0, 0, 0}, {0.2, 1, 5, 9}, {0.45, 4, 16, 24}, {0.7, 14, 32, 40}, {0.85, 30, 46, 52},
     {0.95, 48, 58, 61}, {1, 58, 63, 63}},
    // stone: violet greys up to white
    {{0, 0, 0, 0}, {0.2, 5, 4, 8}, {0.45, 16, 13, 22}, {0.7, 32, 29, 40}, {0.85, 44, 42, 51},
     {0.95, 56, 55, 60}, {1, 63, 63, 63}},
};

int Mix(int a, int b, double t) { return int(a + (b - a) * t + 0.5); }

}  // namespace

Palette SharedPalette() {
  Palette palette{};
  for (int ramp = 0; ramp < kRampCount; ++ramp) {
    for (int i = 0; i < kRampSize; ++i) {
      const double at = double(i) / (kRampSize - 1);
      int k = 0;
      while (k < 5 && kKeys[ramp][k + 1].at < at) ++k;
      const Key& a = kKeys[ramp][k];
      const Key& b = kKeys[ramp][k + 1];
      const double t = (at - a.at) / (b.at - a.at);
      uint8_t* entry = &palette[3 * (ramp * kRampSize + i)];
      entry[0] = uint8_t(Mix(a.r, b.r, t));
      entry[1] = uint8_t(Mix(a.g, b.g, t));
      entry[2] = uint8_t(Mix(a.b, b.b, t));
    }
  }
  return palette;
}

}  // namespace picgen
