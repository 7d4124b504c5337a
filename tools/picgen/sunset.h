// The sun low over the sea, as both scenes paint it: a disc on the horizon
// with a glow around it, and a sea that mirrors the sky above it, stirred by
// ripples, with the sun's path of light on the water.
#pragma once
#include <functional>

#include "tools/picgen/canvas.h"

namespace picgen {

struct Sunset {
  double sunX, horizon, sunRadius;
  double height;  // the picture's height: the sea runs from the horizon to it
  // The ripples: noise of this width in pixels and stretch across the
  // rows, displacing the mirror image by up to `rippleNear` pixels at the
  // shore; the path's streaks are noise of `streakWidth` pixels.
  double rippleWidth, rippleStretch, rippleNear;
  uint32_t rippleSeed;
  double mirrorLevel;  // the sea's share of the light above, at the horizon
  double pathSpread;   // how much wider the sun's path grows to the shore
  double streakWidth;
  uint32_t streakSeed;
  double sunAbove = 0;  // rows the sun's centre stands above the horizon

  // Distance from the sun's centre, in pixel widths.
  double SunDistance(double x, double y) const;
  // The sun's disc, bright at its centre.
  Shade Disc(double distance) const;
  // The glow around the disc, 1 at its rim, falling off over `spread`
  // (the squared distance at which it has halved).
  double Glow(double distance, double spread) const;
  // The sea at (x, y), below the horizon, mirroring `above`.
  Shade Sea(double x, double y, const std::function<Shade(double, double)>& above) const;
};

}  // namespace picgen
