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
    // sky: night violet, magenta, rose, coral, orange, pale gold
    {{0, 0, 0, 0}, {0.14, 6, 3, 16}, {0.32, 20, 8, 32}, {0.48, 40, 14, 40}, {0.64, 56, 26, 38},
     {0.8, 62, 42, 30}, {1, 63, 60, 46}},
    // gold: brown, bronze, gold, white-hot
    {{0, 0, 0, 0}, {0.2, 14, 6, 1}, {0.42, 38, 20, 4}, {0.64, 56, 38, 8}, {0.76, 60, 47, 20},
     {0.9, 62, 57, 35}, {1, 63, 63, 46}},
    // sea: deep teal up to foam
    {{0, 0, 0, 0}, {0.18, 2, 7, 12}, {0.4, 6, 22, 32}, {0.62, 16, 38, 46}, {0.78, 30, 50, 54},
     {0.9, 44, 58, 60}, {1, 56, 63, 63}},
    // stone: violet greys up to white
    {{0, 0, 0, 0}, {0.2, 6, 5, 10}, {0.42, 18, 15, 26}, {0.64, 34, 31, 42}, {0.78, 44, 42, 50},
     {0.9, 54, 53, 57}, {1, 63, 63, 63}},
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
