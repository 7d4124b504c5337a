#include <cmath>

#include "tools/picgen/lettering.h"
#include "tools/picgen/pictures.h"
#include "tools/picgen/sunset.h"

namespace picgen {
namespace {

constexpr int kWidth = kFractalWidth, kHeight = kFractalHeight;
constexpr int kMaxIterations = 1000;
// The set hangs in the sky to the upper left; the sun rises to the lower
// right, on the centre of the second zoom.
constexpr double kSetX = 66, kSetY = 44, kUnitsPerPixel = 0.026, kSetCentre = -0.65;
constexpr double kSunX = kFractalSunX + 0.5, kHorizon = kFractalSunY + 0.5;
const Sunset kSunset{kSunX, kHorizon, 9, kHeight, 12, 1.2, 12, 71, 0.6, 2, 8, 73};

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

Shade Above(double x, double y) {
  const double sun = kSunset.SunDistance(x, y);
  if (sun < kSunset.sunRadius) return kSunset.Disc(sun);
  const double v = y / kHorizon;
  const double glow = kSunset.Glow(sun, 300);
  const Shade sky{kDusk, 0.14 + 0.4 * v * v + 0.35 * glow};
  const double cr = kSetCentre + (x - kSetX) * kUnitsPerPixel;
  const double ci = (y - kSetY) * kUnitsPerPixel * kPixelAspect;
  const double d = Distance(cr, ci);
  // Inside: a dark planet. Outside: a rim of light, brightest on its edge.
  if (d < 0) return {kStone, 0.04 + 0.16 * Clamp01(1 - y / kHorizon)};
  const double light = 0.6 / (1 + d * d / 0.9);
  if (light > sky.level + 0.04) return {kGold, light};
  return sky;
}

// The credits, small and pale in the sky's upper right, clear of the set.
const Lettering kCredits = LayOut("MODGEN + PICGEN", 1.8, 100, 9);

Shade At(double x, double y) {
  const double d = StrokeDistance(kCredits, x, y);
  if (d < 0.5) return {kStone, 0.4 + 0.2 * Smoothstep(0.5, 0.1, d)};
  Shade s = SecondScene(x, y);
  s.level *= EdgeFade(x, y, kWidth, kHeight, 14);
  return s;
}

}  // namespace

Shade SecondScene(double x, double y) { return y < kHorizon ? Above(x, y) : kSunset.Sea(x, y, Above); }

Image Fractal() { return Render(kWidth, kHeight, At); }

}  // namespace picgen
