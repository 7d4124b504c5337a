#include <cmath>

#include "tools/picgen/lettering.h"
#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

// A band of the second scene, zoomed about (170, 140): at the zoom's last
// step, 127/128 of full size, it lies over the fractal's lower part, which
// it continues.
constexpr int kWidth = kLogoWidth, kHeight = kLogoHeight;
constexpr int kLastStep = 127;
constexpr int kShownWidth = (kLastStep * kWidth + 64) >> 7;
constexpr int kScreenLeft = 170 - ((kShownWidth + 1) >> 1), kScreenTop = 140 - ((kHeight + 1) >> 1);

// The point of the second scene under a pixel of the band at the last step.
double SceneX(double x) { return kScreenLeft - kFractalLeft + x * kShownWidth / kWidth; }
double SceneY(double y) { return kScreenTop - kFractalTop + y; }

// The name as one word, evenly spaced, in front of the sun and just above
// the horizon, which it leaves whole. Its strokes (2 x 0.7 units of 3.4 pixels) are nearly 5 pixels
// wide, so that they show in the zoom's small steps too, and its outlines
// fill every gap between the letters alike. It sits 2 pixels left of the
// band's middle, which the zoom grows out of, so that that middle falls on
// a stroke (the N's last) rather than between two letters.
const Lettering kName = LayOut("BRONTILE", 3.0, kWidth / 2.0 - 2, 11.5);

}  // namespace

Image Logo() {
  constexpr double kHalfStroke = 0.64, kBevel = 0.32, kOutline = 0.56;
  const double lx = -0.55, ly = -0.65, lz = 0.52;  // light from the upper left
  return Render(kWidth, kHeight, [&](double px, double py) {
    // The fractal's own fade, where the band lies over its edge.
    const double fade = SecondSceneFade(SceneX(px), SceneY(py));
    const double d = StrokeDistance(kName, px, py);
    if (d < kHalfStroke) {
      // A bevel: the height rises over kBevel from the edge; its slope,
      // found by differences, tilts the surface towards or away from the light.
      auto height = [&](double hx, double hy) { return Clamp01((kHalfStroke - StrokeDistance(kName, hx, hy)) / kBevel); };
      const double e = 0.8;
      const double gx = (height(px + e, py) - height(px - e, py)) / (2 * e);
      const double gy = (height(px, py + e) - height(px, py - e)) / (2 * e);
      const double nx = -gx * 2.2, ny = -gy * 2.2, nz = 1;
      const double light = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
      const double sheen = 0.12 * (1 - py / kHeight);
      return Shade{kGold, (0.7 + 0.25 * Clamp01(light) + sheen) * fade};
    }
    // A dark bronze outline keeps the letters clear of the sun and the sky.
    if (d < kHalfStroke + kOutline) return Shade{kGold, 0.1 * fade};
    Shade s = SecondScene(SceneX(px), SceneY(py));
    s.level *= fade;
    return s;
  });
}

}  // namespace picgen
