#include "tools/picgen/palette.h"

#include <stdexcept>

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
    {{0, 0, 0, 0}, {0.15, 3, 3, 14}, {0.35, 14, 7, 30}, {0.55, 36, 12, 38}, {0.7, 52, 22, 32},
     {0.82, 61, 36, 22}, {1, 63, 56, 40}},
    // gold: brown, bronze, gold, white-hot
    {{0, 0, 0, 0}, {0.2, 12, 5, 1}, {0.45, 36, 18, 3}, {0.7, 57, 38, 8}, {0.8, 59, 46, 20},
     {0.9, 61, 55, 32}, {1, 63, 63, 44}},
    // sea: deep teal up to foam
    {{0, 0, 0, 0}, {0.2, 1, 5, 9}, {0.45, 4, 16, 24}, {0.7, 14, 32, 40}, {0.8, 26, 42, 48},
     {0.9, 38, 52, 55}, {1, 50, 62, 63}},
    // stone: violet greys up to white
    {{0, 0, 0, 0}, {0.2, 5, 4, 8}, {0.45, 16, 13, 22}, {0.7, 32, 29, 40}, {0.8, 42, 40, 48},
     {0.9, 53, 52, 55}, {1, 63, 63, 63}},
};

constexpr int kHighestShown = 62;

int Mix(int a, int b, double t) {
  const int level = int(a + (b - a) * t + 0.5);
  return level > kHighestShown ? kHighestShown : level;
}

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

Palette FadeTarget(const Palette& shown) {
  Palette target{};
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] > kHighestShown) throw std::invalid_argument("a shown level leaves no room for the fade's target");
    target[i] = uint8_t(shown[i] ? shown[i] + 1 : 0);
  }
  return target;
}

}  // namespace picgen
