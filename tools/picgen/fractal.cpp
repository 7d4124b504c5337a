#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = 168, kHeight = 100;
constexpr int kMaxIterations = 1000;
// The set hangs in the sky to the upper left; the sun rises to the lower
// right, on the centre of the second zoom.
constexpr double kSetX = 66, kSetY = 44, kUnitsPerPixel = 0.026, kSetCentre = -0.65;
constexpr double kSunX = kFractalSunX + 0.5, kHorizon = kFractalSunY + 0.5, kSunRadius = 9;

// Distance from c to the set in pixels, estimated from the escaping orbit
// and its derivative, or a negative value inside the set. A glow that
// falls off with it is smooth, where escape counts break into specks along
// the filaments.
double Distance(double cr, double ci) {
  double zr = 0, zi = 0, dr = 0, di = 0;
  for (int n = 0; n < kMaxIterations; ++n) {
    const double rr = zr * zr, ii = zi * zi;
    if (rr + ii > 1e6) {
      const double z = std::sqrt(rr + ii), dz = std::sqrt(dr * dr + di * di);
      return 0.5 * z * Log2(z) * 0.69314718055994530942 / dz / kUnitsPerPixel;
    }
    // z' = 2 z z' + 1, then z = z^2 + c.
    const double ndr = 2 * (zr * dr - zi * di) + 1, ndi = 2 * (zr * di + zi * dr);
    dr = ndr;
    di = ndi;
    zi = 2 * zr * zi + ci;
    zr = rr - ii + cr;
  }
  return -1;
}

double SunDistance(double x, double y) {
  const double dx = x - kSunX, dy = (y - kHorizon) * kPixelAspect;
  return std::sqrt(dx * dx + dy * dy);
}

Shade Above(double x, double y) {
  const double sun = SunDistance(x, y);
  if (sun < kSunRadius) return {kGold, 0.98 - 0.12 * (sun / kSunRadius) * (sun / kSunRadius)};
  const double v = y / kHorizon;
  const double glow = 1 / (1 + (sun - kSunRadius) * (sun - kSunRadius) / 300);
  const Shade sky{kDusk, 0.14 + 0.4 * v * v + 0.35 * glow};
  const double cr = kSetCentre + (x - kSetX) * kUnitsPerPixel;
  const double ci = (y - kSetY) * kUnitsPerPixel * kPixelAspect;
  const double d = Distance(cr, ci);
  // Inside: a dark planet. Outside: a rim of light, brightest on its edge.
  if (d < 0) return {kStone, 0.04 + 0.16 * Clamp01(1 - y / kHorizon)};
  const double light = 0.85 / (1 + d * d / 0.9);
  if (light > sky.level + 0.04) return {kGold, light};
  return sky;
}

Shade At(double x, double y) {
  Shade s;
  if (y < kHorizon) {
    s = Above(x, y);
  } else {
    const double depth = (y - kHorizon) / (kHeight - kHorizon);
    const double ripple = (FractalNoise(x / 12.0, y * 1.2, 3, 71) - 0.5) * (2 + 12 * depth);
    const Shade mirrored = Above(x + ripple, 2 * kHorizon - y);
    s = {mirrored.ramp, mirrored.level * (0.6 - 0.2 * depth)};
    const double across = std::fabs(x - kSunX) / (kSunRadius * (0.8 + 2 * depth));
    const double streak = Smoothstep(0.45, 0.8, FractalNoise(x / 8.0, y * 0.9, 3, 73));
    const double path = Smoothstep(1.0, 0.2, across) * streak;
    if (path > 0.05) s = {kGold, std::fmax(s.level, 0.35 + 0.55 * path * (1 - 0.5 * depth))};
  }
  s.level *= EdgeFade(x, y, kWidth, kHeight, 14);
  return s;
}

}  // namespace

Image Fractal() { return Render(kWidth, kHeight, At); }

}  // namespace picgen
