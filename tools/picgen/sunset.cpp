#include "tools/picgen/sunset.h"

#include <cmath>

namespace picgen {

double Sunset::SunDistance(double x, double y) const {
  const double dx = x - sunX, dy = (y - horizon + sunAbove) * kPixelAspect;
  return std::sqrt(dx * dx + dy * dy);
}

Shade Sunset::Disc(double distance) const {
  const double r = distance / sunRadius;
  return {kGold, 0.98 - 0.12 * r * r};
}

double Sunset::Glow(double distance, double spread) const {
  return 1 / (1 + (distance - sunRadius) * (distance - sunRadius) / spread);
}

Shade Sunset::Sea(double x, double y, const std::function<Shade(double, double)>& above) const {
  // The mirror image is darker than the real thing, and ripples widen it
  // towards the shore.
  const double depth = (y - horizon) / (height - horizon);
  const double ripple = (FractalNoise(x / rippleWidth, y * rippleStretch, 3, rippleSeed) - 0.5) * (2 + rippleNear * depth);
  const Shade mirrored = above(x + ripple, 2 * horizon - y);
  Shade s{mirrored.ramp, mirrored.level * (mirrorLevel - 0.2 * depth)};
  // The sun's path on the water: long bright streaks that widen and thin
  // out towards the shore.
  const double across = std::fabs(x - sunX) / (sunRadius * (0.8 + pathSpread * depth));
  const double streak = Smoothstep(0.45, 0.8, FractalNoise(x / streakWidth, y * 0.9, 3, streakSeed));
  const double path = Smoothstep(1.0, 0.2, across) * streak;
  if (path > 0.05) s = {kGold, std::fmax(s.level, 0.35 + 0.55 * path * (1 - 0.5 * depth))};
  return s;
}

}  // namespace picgen
