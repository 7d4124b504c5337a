#include <cmath>

#include "tools/picgen/lettering.h"
#include "tools/picgen/pictures.h"
#include "tools/picgen/sunset.h"

namespace picgen {
namespace {

constexpr int kWidth = kFractalWidth, kHeight = kFractalHeight;
constexpr int kMaxIterations = 1000;
// The set hangs in the sky to the left; the sun rises to the right of the
// middle, on the centre of the second zoom.
constexpr double kSetX = 70, kSetY = 35, kUnitsPerPixel = 0.032, kSetCentre = -0.65;
// The sun stands just above the horizon, whole.
constexpr double kSunX = kFractalSunX + 0.5, kSunAbove = 8, kHorizon = kFractalSunY + 0.5 + kSunAbove;
const Sunset kSunset{kSunX, kHorizon, 9, kHeight, 12, 1.2, 8, 71, 0.55, 2, 8, 73, kSunAbove};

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
  const double glow = kSunset.Glow(sun, 700);
  const Shade sky{kDusk, 0.6 + 0.16 * v + 0.22 * glow};
  const double cr = kSetCentre + (x - kSetX) * kUnitsPerPixel;
  const double ci = (y - kSetY) * kUnitsPerPixel * kPixelAspect;
  const double d = Distance(cr, ci);
  // Inside: a planet, its night side away from the sun, lit violet towards
  // it. Outside: a rim of golden light, brightest on its edge.
  if (d < 0) return {kStone, 0.08 + 0.4 * Smoothstep(-30, 40, (x - kSetX) + 0.6 * (y - kSetY))};
  const double light = 0.96 / (1 + d * d / 1.6);
  if (light > sky.level * 0.9) return {kGold, std::fmax(light, sky.level * 0.9)};
  return sky;
}

// The credits, two lines in the sky's upper right, clear of the set: white
// letters with a soft dark edge, which the sky's rose and gold leave legible.
const Lettering kMusicCredit = LayOut("MUSIC BY MODGEN", 1.9, 188, 13);
const Lettering kPictureCredit = LayOut("ART BY PICGEN", 1.9, 188, 29);

double CreditDistance(double x, double y) {
  return std::fmin(StrokeDistance(kMusicCredit, x, y), StrokeDistance(kPictureCredit, x, y));
}

Shade At(double x, double y) {
  const double fade = SecondSceneFade(x, y);
  const double d = CreditDistance(x, y);
  if (d < 0.6) return {kStone, (0.86 + 0.12 * Smoothstep(0.6, 0.2, d)) * fade};
  Shade s = SecondScene(x, y);
  // The letters' soft shadow darkens the sky around them.
  if (d < 1.4) s.level *= 0.55 + 0.45 * Smoothstep(0.6, 1.4, d);
  s.level *= fade;
  return s;
}

}  // namespace

double SecondSceneFade(double x, double y) {
  const double sides = std::fmin(std::fmin(x, kWidth - x), y * kPixelAspect);
  const double foot = (kHeight - y) * kPixelAspect;
  return Smoothstep(0.5, 8, sides) * Smoothstep(0.5, 4, foot);
}

Shade SecondScene(double x, double y) { return y < kHorizon ? Above(x, y) : kSunset.Sea(x, y, Above); }

Image Fractal() { return Render(kWidth, kHeight, At); }

}  // namespace picgen
