#include <cmath>
#include <vector>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = 152, kHeight = 57;

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;
struct Glyph {
  double advance;
  std::vector<Stroke> strokes;
};

// Letters drawn as strokes on a grid 6 units tall (y down).
const Glyph& Letter(char c) {
  static const Glyph kB{4.6, {{{0, 0}, {0, 6}},
                              {{0, 0}, {2.5, 0}, {3.3, 0.7}, {3.3, 2.3}, {2.5, 3}, {0, 3}},
                              {{0, 3}, {2.8, 3}, {3.6, 3.7}, {3.6, 5.3}, {2.8, 6}, {0, 6}}}};
  static const Glyph kR{4.6, {{{0, 6}, {0, 0}, {2.6, 0}, {3.4, 0.8}, {3.4, 2.2}, {2.6, 3}, {0, 3}},
                              {{1.8, 3}, {3.6, 6}}}};
  static const Glyph kO{4.6, {{{1, 0}, {2.6, 0}, {3.6, 1}, {3.6, 5}, {2.6, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}};
  static const Glyph kN{4.6, {{{0, 6}, {0, 0}, {3.6, 6}, {3.6, 0}}}};
  static const Glyph kT{4.6, {{{0, 0}, {3.6, 0}}, {{1.8, 0}, {1.8, 6}}}};
  static const Glyph kI{1.0, {{{0, 0}, {0, 6}}}};
  static const Glyph kL{4.2, {{{0, 0}, {0, 6}, {3.2, 6}}}};
  static const Glyph kE{4.4, {{{3.4, 0}, {0, 0}, {0, 6}, {3.4, 6}}, {{0, 3}, {2.6, 3}}}};
  switch (c) {
    case 'B': return kB;
    case 'R': return kR;
    case 'O': return kO;
    case 'N': return kN;
    case 'T': return kT;
    case 'I': return kI;
    case 'L': return kL;
    default: return kE;
  }
}

double SegmentDistance(Point p, Point a, Point b) {
  const double bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
  const double t = Clamp01((px * bx + py * by) / (bx * bx + by * by));
  const double dx = px - bx * t, dy = py - by * t;
  return std::sqrt(dx * dx + dy * dy);
}

// The word laid out in grid units, centred on the picture.
struct Word {
  std::vector<Stroke> strokes;
  double scale;    // pixels (widths) per grid unit
  double originX;  // pixel position of grid x = 0
  double originY;  // pixel row of grid y = 0
};

Word Layout(const char* text) {
  Word word;
  double x = 0;
  for (const char* c = text; *c; ++c) {
    const Glyph& g = Letter(*c);
    for (Stroke s : g.strokes) {
      for (Point& p : s) p.x += x;
      word.strokes.push_back(s);
    }
    x += g.advance + 0.9;
  }
  // The last gap (0.9) equals the two half strokes that stick out at the ends.
  const double width = x;
  word.scale = (kWidth - 16) / width;
  word.originX = 8 + 0.45 * word.scale;
  word.originY = kHeight * 0.28 - 3 * word.scale / kPixelAspect;
  return word;
}

// Distance in grid units from a pixel to the nearest stroke's centre line.
double Distance(const Word& word, double px, double py) {
  const Point p{(px - word.originX) / word.scale, (py - word.originY) * kPixelAspect / word.scale};
  double best = 1e9;
  for (const Stroke& s : word.strokes)
    for (size_t i = 1; i < s.size(); ++i) best = std::fmin(best, SegmentDistance(p, s[i - 1], s[i]));
  return best;
}

constexpr double kHorizon = 35;
constexpr double kSunX = kWidth / 2.0, kSunY = 32, kSunRadius = 25;

// Behind the letters: a dusk sky, the sun sinking into the horizon, and a
// floor of glowing grid lines running to it.
Shade Background(double x, double y) {
  if (y < kHorizon) {
    const double v = y / kHorizon;
    const double dx = x - kSunX, dy = (y - kSunY) * kPixelAspect;
    const double sun = std::sqrt(dx * dx + dy * dy);
    if (sun < kSunRadius)
      return {kGold, 0.95 - 0.45 * Clamp01((y - (kSunY - kSunRadius / kPixelAspect)) / (kSunRadius * 1.6))};
    const double glow = 1 / (1 + (sun - kSunRadius) * (sun - kSunRadius) / 160);
    return {kDusk, 0.12 + 0.3 * v * v + 0.3 * glow * (sun > kSunRadius)};
  }
  // A floor seen from above: a row b below the horizon lies at depth
  // kEye / b. Lines are about two pixels wide on the screen, so that where
  // two cross the crossing is no brighter than the lines, and fade out towards
  // the horizon where they would crowd together.
  constexpr double kEye = 40, kFocal = 40;
  const double b = y - kHorizon;
  const double depth = kEye / std::fmax(b, 0.05);
  const double across = (x - kSunX) * depth / kFocal;
  const double acrossPixels = std::fabs(across - std::floor(across + 0.5)) * kFocal / depth;
  // The lines across the view fall on whole rows, so a crossing adds no
  // light to either line.
  const double rowB = std::floor(y) + 0.5 - kHorizon;
  const double along = kEye / std::fmax(rowB, 0.05) * 0.5;
  const double alongPixels = std::fabs(along - std::floor(along + 0.5)) * 2 * rowB * rowB / kEye;
  const double spacing = 2 * b * b / kEye;  // rows between the last two lines
  // Lines running into the distance crowd where they slant: their spacing
  // square to themselves decides how far they show.
  const double slant = b / std::sqrt(b * b + (x - kSunX) * (x - kSunX));
  const double line = std::fmax(Smoothstep(1.1, 0.5, acrossPixels) * Smoothstep(2.5, 5, kFocal / depth * slant),
                               Smoothstep(1.0, 0.45, alongPixels) * Smoothstep(2, 5, spacing));
  const double haze = Smoothstep(6, 0, b);
  return {kSea, 0.08 + 0.92 * line * (0.4 + 0.6 * Smoothstep(0, 16, b)) + 0.35 * haze};
}

}  // namespace

Image Logo() {
  constexpr double kHalfStroke = 0.45, kBevel = 0.3, kOutline = 0.32;
  const Word word = Layout("BRONTILE");
  const double lx = -0.55, ly = -0.65, lz = 0.52;  // light from the upper left
  return Render(kWidth, kHeight, [&](double px, double py) {
    const double fade = EdgeFade(px, py, kWidth, kHeight, 10);
    const double d = Distance(word, px, py);
    if (d < kHalfStroke) {
      // A bevel: the height rises over kBevel from the edge; its slope,
      // found by differences, tilts the surface towards or away from the light.
      auto height = [&](double hx, double hy) { return Clamp01((kHalfStroke - Distance(word, hx, hy)) / kBevel); };
      const double e = 0.35;
      const double gx = (height(px + e, py) - height(px - e, py)) / (2 * e);
      const double gy = (height(px, py + e) - height(px, py - e)) / (2 * e);
      const double nx = -gx * 2.2, ny = -gy * 2.2, nz = 1;
      const double light = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
      const double sheen = 0.2 * (1 - py / kHeight);
      return Shade{kGold, (0.25 + 0.7 * Clamp01(light) + sheen) * fade};
    }
    // A dark outline keeps the letters clear of the sun behind them.
    if (d < kHalfStroke + kOutline) return Shade{kStone, 0.0};
    Shade s = Background(px, py);
    s.level *= fade;
    return s;
  });
}

}  // namespace picgen
