#include <cmath>

#include "tools/picgen/lettering.h"
#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

// A band across the lower part of the final picture, zoomed about
// (170, 140): at the zoom's last step, 127/128 of full size, it lies over
// screen columns 46..293 and rows 121..158.
constexpr int kWidth = 250, kHeight = 38;
constexpr int kLastStep = 127;
constexpr int kShownWidth = (kLastStep * kWidth + 64) >> 7;
constexpr int kScreenLeft = 170 - ((kShownWidth + 1) >> 1), kScreenTop = 140 - ((kHeight + 1) >> 1);

// The point of the second scene under a pixel of the band at the last step.
double SceneX(double x) { return kScreenLeft - kFractalLeft + x * kShownWidth / kWidth; }
double SceneY(double y) { return kScreenTop - kFractalTop + y; }

// The name stands just above the horizon, which it leaves whole, parted
// after its fourth letter for the sun, which the zoom grows out of; its
// strokes (2 x 0.54 units of 2.8 pixels) are 3 pixels wide, so that they
// show in the zoom's small steps too.
const Lettering kName = LayOut("BRON TILE", 2.8, 118.5, 10.4);

// 1 inside the band, falling to 0 at its right end and, as the fractal
// does, at the scene's left and lower edges. Over the fractal the band
// continues it; past the fractal's right edge, where the fractal fades out,
// the band's top fades in.
double Fade(double x, double y) {
  const double fx = SceneX(x), fy = SceneY(y);
  const double right = Smoothstep(0.5, 12, kWidth - x);
  const double overFractal = Smoothstep(kFractalWidth - 0.5, kFractalWidth - 14, fx);
  const double top = overFractal + (1 - overFractal) * Smoothstep(0.5, 14, y * kPixelAspect);
  return right * top * EdgeFade(fx, fy, 1 << 20, kFractalHeight, 14);
}

}  // namespace

Image Logo() {
  constexpr double kHalfStroke = 0.54, kBevel = 0.3, kOutline = 0.5;
  const double lx = -0.55, ly = -0.65, lz = 0.52;  // light from the upper left
  return Render(kWidth, kHeight, [&](double px, double py) {
    const double fade = Fade(px, py);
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
      const double sheen = 0.2 * (1 - py / kHeight);
      return Shade{kGold, (0.3 + 0.55 * Clamp01(light) + sheen) * fade};
    }
    // A dark outline keeps the letters clear of the sun behind them.
    if (d < kHalfStroke + kOutline) return Shade{kStone, 0.0};
    Shade s = SecondScene(SceneX(px), SceneY(py));
    s.level *= fade;
    return s;
  });
}

}  // namespace picgen
