// A picture as picgen draws it: colour indexes into the shared palette, and
// the shading helpers that turn a level into an index of one colour ramp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picgen {

// The screen's pixels are 1.2 times as tall as wide (320 x 200 shown at
// 4:3), so shapes are drawn in units of pixel widths with y scaled by this.
constexpr double kPixelAspect = 1.2;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Image(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
  uint8_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The palette is eight ramps of 32 colours, dark to light.
enum Ramp : uint8_t { kSky, kDusk, kGreen, kEarth, kGrey, kWater, kFire, kGold };
constexpr int kRampSize = 32;

// The 4 x 4 ordered-dither threshold at (x, y), in (0, 1).
double DitherThreshold(int x, int y);

// The colour of `level` (0 darkest .. 1 lightest) on a ramp, with 4 x 4
// ordered dithering between neighbouring colours at (x, y).
uint8_t Shade(Ramp ramp, double level, int x, int y);
// The same without dithering: for pictures that are zoomed, where a dither
// pattern would shimmer.
uint8_t ShadeFlat(Ramp ramp, double level);

double Clamp01(double v);
double Smoothstep(double edge0, double edge1, double v);
// Base-2 logarithm from basic operations only, so the result is the same
// on every machine.
double Log2(double v);

// Smooth value noise in [0, 1) on an integer lattice, reproducible from a seed.
double ValueNoise(double x, double y, uint32_t seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong.
double FractalNoise(double x, double y, int octaves, uint32_t seed);

// A frame of two one-pixel lines round the edge: light outside, dark inside.
void Frame(Image& image);

}  // namespace picgen
