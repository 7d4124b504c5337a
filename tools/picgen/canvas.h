// A picture as picgen draws it: colour indexes into the shared palette. The
// pictures are described as a shade (a colour ramp and a level on it) at
// any point; Render samples that several times per pixel, so every edge is
// anti-aliased, and spreads the rounding of each level to a ramp entry over
// the neighbouring pixels (error diffusion), so gradients show no bands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The palette is four ramps of 64 colours, each from black up to its
// lightest colour (see palette.cpp).
enum Ramp : uint8_t { kDusk, kGold, kSea, kStone };
constexpr int kRampCount = 4;
constexpr int kRampSize = 64;

// A colour as the pictures describe it: `level` 0 is black, 1 the ramp's
// lightest colour.
struct Shade {
  Ramp ramp;
  double level;
};

// The picture of `width` x `height` whose point (x, y), in pixel units with
// (0, 0) the top-left corner of the top-left pixel, has the shade `at`.
Image Render(int width, int height, const std::function<Shade(double x, double y)>& at);

double Clamp01(double v);
double Smoothstep(double edge0, double edge1, double v);
// Base-2 logarithm from basic operations only, so the result is the same
// on every machine.
double Log2(double v);

// Smooth value noise in [0, 1) on an integer lattice, reproducible from a seed.
double ValueNoise(double x, double y, uint32_t seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong.
double FractalNoise(double x, double y, int octaves, uint32_t seed);

// 1 inside, falling smoothly to 0 at the picture's edge over `margin`
// pixels: the pictures fade into the black screen around them.
double EdgeFade(double x, double y, int width, int height, double margin);

}  // namespace picgen
