#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = 248, kHeight = 100;
constexpr double kHorizon = 60;
constexpr double kSunX = 160, kSunY = 47, kSunRadius = 13;

struct Colour {
  Ramp ramp;
  double level;
};

double Ridge(double x, double base, double height, double scale, uint32_t seed) {
  return base - height * FractalNoise(x / scale, 0.5, 5, seed);
}

// The top of the near hills: they rise at both sides and leave the middle
// of the lake open, down to a strip of shore along the bottom.
double NearHill(double x) {
  const double side = std::fabs(x - kWidth * 0.5) / (kWidth * 0.5);
  const double shore = kHeight - 5 - 4 * FractalNoise(x / 14, 4.5, 3, 37);
  const double rise = (shore - kHorizon + 24) * Smoothstep(0.3, 1.0, side);
  return shore - rise * (0.7 + 0.3 * FractalNoise(x / 18, 2.5, 4, 31));
}

// What lies above the horizon at (x, y): sky, sun or one of the ridges.
Colour Above(double x, double y) {
  const double farRidge = Ridge(x, kHorizon, 22, 40, 11);
  const double midRidge = Ridge(x, kHorizon + 2, 14, 22, 21);
  if (y >= midRidge) return {kEarth, 0.10 + 0.10 * (y - midRidge) / 14};
  if (y >= farRidge) {
    // Haze: the far ridge is lit from behind, lighter near its crest.
    return {kDusk, 0.30 - 0.12 * Smoothstep(0, 10, y - farRidge)};
  }
  const double dx = x - kSunX, dy = (y - kSunY) * kPixelAspect;
  const double sunDistance = std::sqrt(dx * dx + dy * dy);
  if (sunDistance < kSunRadius) return {kDusk, 1.0 - 0.05 * sunDistance / kSunRadius};
  const double glow = 1 / (1 + (sunDistance - kSunRadius) * (sunDistance - kSunRadius) / 260);
  const double v = y / kHorizon;  // 0 at the top, 1 at the horizon
  const double dusk = 0.12 + 0.55 * v * v + 0.35 * glow;
  // The high sky is night blue, with a few stars; lower down it turns to
  // dusk, the two ramps mixed by a dither that thins out over 14 rows.
  const double n = ValueNoise(x * 0.9, y * 0.9, 7);
  if (n > 0.985 && v < 0.3) return {kGrey, 0.7 + 8 * (n - 0.985)};
  if (Smoothstep(0.3, 0.54, v) < DitherThreshold(int(x), int(y))) return {kSky, 0.2 + 0.45 * v};
  return {kDusk, dusk};
}

}  // namespace

Image Landscape() {
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Colour c;
      const double hill = NearHill(x);
      if (y >= hill) {
        const double grass = FractalNoise(x / 3.0, y / 2.0, 3, 41);
        c = {kGreen, 0.06 + 0.18 * Smoothstep(hill, hill + 6, y) * grass};
      } else if (y < kHorizon) {
        c = Above(x, y);
      } else {
        // The lake mirrors what is above it, stirred by ripples that widen
        // towards the shore, and darker than the real thing.
        const double depth = (y - kHorizon) / (kHeight - kHorizon);
        const double ripple = (FractalNoise(x / 20.0, y * 1.3, 3, 51) - 0.5) * (2 + 10 * depth);
        const Colour mirrored = Above(x + ripple, 2 * kHorizon - y - 1);
        const double streak = FractalNoise(x / 28.0, y * 0.7, 2, 61);
        c = {mirrored.ramp, mirrored.level * (0.55 + 0.25 * streak) * (1 - 0.3 * depth)};
      }
      image.At(x, y) = Shade(c.ramp, c.level, x, y);
    }
  }
  return image;
}

}  // namespace picgen
