/*
 * Turns a shade function into a palette-indexed image, in two passes over the whole picture. The
 * first averages nine samples per pixel into one ramp and a fractional level; the second rounds
 * the levels to ramp entries and passes each rounding error on. The second needs the first
 * complete, because it compares the ramps of neighbouring pixels. The noise and fade helpers keep
 * no state, so equal arguments give equal results.
 */
#include "tools/picgen/canvas.h"

#include <cmath>

namespace picgen {
namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The edges must differ, or this divides by zero. They may be reversed for a falling curve: edges
// 1.0 and 0.2 give 0.5 at v = 0.6.
double Smoothstep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double Log2(double v) {
  int exponent = 0;
  const double m = std::frexp(v, &exponent);  // v = m * 2^exponent, m in [0.5, 1)
  // ln(m) = 2 atanh((m - 1) / (m + 1)), a fast series for m near 1.
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double term = s, sum = 0;
  // With m in [0.5, 1), s2 is at most 1/9, so twenty terms are ample. For v = 8, m is 0.5 and
  // exponent 4, giving 4 - 1 = 3.
  for (int k = 1; k < 40; k += 2) {
    sum += term / k;
    term *= s2;
  }
  return exponent + 2 * sum / 0.69314718055994530942;
}

double ValueNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  // Dropping 8 bits leaves 24, so dividing by 2^24 stays below 1.
  auto corner = [&](int dx, int dy) { return (Hash(ix + dx, iy + dy, seed) >> 8) / 16777216.0; };
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * sx;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

double FractalNoise(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, weight = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + i) * weight;
    total += weight;
    x *= 2;
    y *= 2;
    weight *= 0.5;
  }
  // Dividing by the summed weights keeps the range of a single layer; `octaves` must be at least
  // 1.
  return sum / total;
}

double EdgeFade(double x, double y, int width, int height, double margin) {
  const double d = std::fmin(std::fmin(x, width - x), std::fmin(y, height - y) * kPixelAspect);
  return Smoothstep(0.5, margin, d);
}

Image Render(int width, int height, const std::function<Shade(double x, double y)>& at) {
  constexpr int kSub = 3;  // samples across and down each pixel
  std::vector<Ramp> ramps(size_t(width) * height);
  std::vector<double> levels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double byRamp[kRampCount] = {}, total = 0;
      for (int j = 0; j < kSub; ++j) {
        for (int i = 0; i < kSub; ++i) {
          const Shade s = at(x + (i + 0.5) / kSub, y + (j + 0.5) / kSub);
          const double level = Clamp01(s.level);
          byRamp[s.ramp] += level + 1e-9;  // an all-black pixel keeps its ramp
          total += level;
        }
      }
      // The ramp that gives the pixel most of its light, at the pixel's
      // mean level: an edge blends into what lies beside it.
      int ramp = 0;
      // On a tie the lower-numbered ramp stays.
      for (int r = 1; r < kRampCount; ++r)
        if (byRamp[r] > byRamp[ramp]) ramp = r;
      ramps[size_t(y) * width + x] = Ramp(ramp);
      levels[size_t(y) * width + x] = total / (kSub * kSub) * (kRampSize - 1);
    }
  }
  // Floyd-Steinberg, a serpentine scan; the error stays within a ramp.
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    const bool right = y % 2 == 0;
    for (int n = 0; n < width; ++n) {
      const int x = right ? n : width - 1 - n;
      const size_t i = size_t(y) * width + x;
      const double wanted = levels[i];
      int step = int(std::floor(wanted + 0.5));
      // Received error can push a level outside 0..63; unclamped, the index would land in another
      // ramp.
      step = step < 0 ? 0 : step > kRampSize - 1 ? kRampSize - 1 : step;
      image.At(x, y) = uint8_t(ramps[i] * kRampSize + step);
      const double error = wanted - step;
      const int ahead = right ? 1 : -1;
      auto spread = [&](int dx, int dy, double share) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= width || ny >= height) return;
        const size_t k = size_t(ny) * width + nx;
        // Shares go only to pixels not yet visited. A wanted 10.4 becomes 10, and the pixel ahead
        // gains 0.4 * 7/16 = 0.175.
        if (ramps[k] == ramps[i]) levels[k] += error * share;
      };
      spread(ahead, 0, 7.0 / 16);
      spread(-ahead, 1, 3.0 / 16);
      spread(0, 1, 5.0 / 16);
      spread(ahead, 1, 1.0 / 16);
    }
  }
  return image;
}

}  // namespace picgen
