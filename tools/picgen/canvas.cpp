#include "tools/picgen/canvas.h"

#include <cmath>

namespace picgen {
namespace {

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

double Smoothstep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double DitherThreshold(int x, int y) { return (kBayer[y & 3][x & 3] + 0.5) / 16; }

uint8_t Shade(Ramp ramp, double level, int x, int y) {
  const double position = Clamp01(level) * (kRampSize - 1);
  const double threshold = DitherThreshold(x, y);
  int step = int(std::floor(position));
  if (position - step > threshold) ++step;
  if (step > kRampSize - 1) step = kRampSize - 1;
  return uint8_t(ramp * kRampSize + step);
}

uint8_t ShadeFlat(Ramp ramp, double level) {
  return uint8_t(ramp * kRampSize + int(std::floor(Clamp01(level) * (kRampSize - 1) + 0.5)));
}

double Log2(double v) {
  int exponent = 0;
  const double m = std::frexp(v, &exponent);  // v = m * 2^exponent, m in [0.5, 1)
  // ln(m) = 2 atanh((m - 1) / (m + 1)), a fast series for m near 1.
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double term = s, sum = 0;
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
  return sum / total;
}

void Frame(Image& image) {
  const uint8_t light = ShadeFlat(kGrey, 0.85), dark = ShadeFlat(kGrey, 0.1);
  for (int x = 0; x < image.width; ++x) {
    image.At(x, 0) = image.At(x, image.height - 1) = light;
    if (x > 0 && x < image.width - 1) image.At(x, 1) = image.At(x, image.height - 2) = dark;
  }
  for (int y = 0; y < image.height; ++y) {
    image.At(0, y) = image.At(image.width - 1, y) = light;
    if (y > 0 && y < image.height - 1) image.At(1, y) = image.At(image.width - 2, y) = dark;
  }
}

}  // namespace picgen
