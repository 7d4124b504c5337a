#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = 288, kHeight = 76;
constexpr int kMaxIterations = 600;
// A stretch of the set's edge along the seahorse valley.
constexpr double kCentreX = 0.2905, kCentreY = 0.0135, kSpan = 0.05;

// Smooth escape count, or a negative value inside the set.
double Escape(double cr, double ci) {
  double zr = 0, zi = 0;
  for (int n = 0; n < kMaxIterations; ++n) {
    const double rr = zr * zr, ii = zi * zi;
    if (rr + ii > 256) return n + 1 - Log2(Log2(rr + ii) / 2);
    zi = 2 * zr * zi + ci;
    zr = rr - ii + cr;
  }
  return -1;
}

}  // namespace

Image Fractal() {
  Image image(kWidth, kHeight);
  const double step = kSpan / kWidth;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double cr = kCentreX + (x - kWidth / 2.0 + 0.5) * step;
      const double ci = kCentreY + (y - kHeight / 2.0 + 0.5) * step * kPixelAspect;
      const double mu = Escape(cr, ci);
      if (mu < 0) {
        // Inside the set: deep blue, so the banner keeps its edge on the
        // black screen.
        image.At(x, y) = Shade(kSky, 0.16 + 0.06 * double(y) / kHeight, x, y);
        continue;
      }
      // Bands on a logarithmic scale of the count, rising and falling (a
      // triangle wave) so that colours never jump.
      const double bands = Log2(mu + 1) * 2.5;
      const double phase = bands - std::floor(bands);
      const double level = phase < 0.5 ? phase * 2 : 2 - phase * 2;
      image.At(x, y) = Shade(kFire, 0.08 + 0.92 * level, x, y);
    }
  }
  return image;
}

}  // namespace picgen
