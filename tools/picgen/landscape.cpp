#include <cmath>

#include "tools/picgen/pictures.h"
#include "tools/picgen/sunset.h"

namespace picgen {
namespace {

constexpr int kWidth = kLandscapeWidth, kHeight = kLandscapeHeight;
// The sun's centre sits on the horizon, on the centre of the first zoom.
constexpr double kSunX = kLandscapeSunX + 0.5, kHorizon = kLandscapeSunY + 0.5;
const Sunset kSunset{kSunX, kHorizon, 12, kHeight, 14, 1.1, 10, 51, 0.8, 2.2, 9, 61};

// The top of the headlands: high at both sides, open in the middle where
// the sun goes down.
double Headland(double x) {
  const double left = Smoothstep(96, 10, x), right = Smoothstep(160, 228, x);
  const double rise = 40 * left * left + 30 * right * right;
  return kHorizon - rise * (0.75 + 0.25 * FractalNoise(x / 16, 3.5, 2, 11));
}

// What lies above the horizon at (x, y): sky, sun or headland.
Shade Above(double x, double y) {
  const double sun = kSunset.SunDistance(x, y);
  const double top = Headland(x);
  if (y >= top) {
    // Rock in the sky's violets, its face towards the sun lit rose, with a
    // rim of light along the crest; in the sky's ramp, so that its edge
    // blends into the sky.
    const double facing = Smoothstep(120, 20, std::fabs(x - kSunX));
    const double rim = 0.14 * Smoothstep(3, 0, y - top) * (0.5 + 0.5 * facing);
    return {kDusk, 0.3 + 0.12 * facing + 0.08 * FractalNoise(x / 5, y / 4, 3, 13) + rim};
  }
  if (sun < kSunset.sunRadius) return kSunset.Disc(sun);
  const double v = y / kHorizon;  // 0 at the top, 1 at the horizon
  const double glow = kSunset.Glow(sun, 900);
  // Thin bands of cloud, lit gold from below near the sun.
  const double cloud = Smoothstep(0.5, 0.75, FractalNoise(x / 50, y / 3.5, 4, 17)) * Smoothstep(0.05, 0.4, v);
  return {kDusk, 0.56 + 0.2 * v + 0.22 * glow + cloud * (0.2 * glow - 0.06)};
}

Shade At(double x, double y) {
  Shade s = y < kHorizon ? Above(x, y) : kSunset.Sea(x, y, Above);
  s.level *= EdgeFade(x, y, kWidth, kHeight, 9);
  return s;
}

}  // namespace

Image Landscape() { return Render(kWidth, kHeight, At); }

}  // namespace picgen
