#include <cmath>
#include <vector>

#include "tools/picgen/pictures.h"

namespace picgen {
namespace {

constexpr int kWidth = 136, kHeight = 64;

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
  word.originY = kHeight * 0.36 - 3 * word.scale / kPixelAspect;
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

constexpr double kHorizon = kHeight * 0.62;

uint8_t Background(int x, int y, double dim) {
  if (y < kHorizon) {
    const double v = y / kHorizon;
    if (ValueNoise(x * 0.9, y * 0.9, 77) > 0.982 && dim == 1) return ShadeFlat(kGrey, 0.75);
    return ShadeFlat(kSky, (0.14 + 0.3 * v) * dim);
  }
  // A floor seen from above: a row b rows below the horizon lies at depth
  // kEye / b. Lines are tested for width on the screen, and left out near
  // the horizon where they would crowd together.
  constexpr double kEye = 40, kFocal = 44;
  const double b = y + 0.5 - kHorizon;
  const double depth = kEye / b;
  const double across = (x + 0.5 - kWidth / 2.0) * depth / kFocal;
  const double along = depth + 0.3;
  const double acrossPixels = std::fabs(across - std::floor(across + 0.5)) * kFocal / depth;
  const double alongPixels = std::fabs(along - std::floor(along + 0.5)) * b * b / kEye;
  if (b < 1.5) return ShadeFlat(kDusk, 0.35 * dim);
  if (b < 9) return ShadeFlat(kSky, (0.12 + 0.3 * (1 - b / 9)) * dim);
  if (acrossPixels < 0.75 || alongPixels < 0.6)
    return ShadeFlat(kDusk, (0.3 + 0.45 * Clamp01(b / (kHeight - kHorizon))) * dim);
  return ShadeFlat(kSky, 0.12 * dim);
}

}  // namespace

Image Logo() {
  constexpr double kHalfStroke = 0.45, kBevel = 0.3;
  const Word word = Layout("BRONTILE");
  const double lx = -0.55, ly = -0.65, lz = 0.52;  // light from the upper left
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double d = Distance(word, x + 0.5, y + 0.5);
      if (d < kHalfStroke) {
        // A bevel: the height rises over kBevel from the edge; its slope,
        // found by differences, tilts the surface towards or away from the light.
        auto height = [&](double px, double py) {
          return Clamp01((kHalfStroke - Distance(word, px, py)) / kBevel);
        };
        const double e = 0.35;
        const double gx = (height(x + 0.5 + e, y + 0.5) - height(x + 0.5 - e, y + 0.5)) / (2 * e);
        const double gy = (height(x + 0.5, y + 0.5 + e) - height(x + 0.5, y + 0.5 - e)) / (2 * e);
        const double nx = -gx * 2.2, ny = -gy * 2.2, nz = 1;
        const double light = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
        const double sheen = 0.25 * (1 - double(y) / kHeight);
        image.At(x, y) = ShadeFlat(kGold, 0.2 + 0.75 * Clamp01(light) + sheen);
        continue;
      }
      // Behind the letters: a night sky over a floor of glowing grid lines
      // running to the horizon, and the letters' shadow down and to the right.
      const double shadow = Distance(word, x + 0.5 - 2.0, y + 0.5 - 2.0);
      const double dim = shadow < kHalfStroke + 0.15 ? 0.45 : 1.0;
      image.At(x, y) = Background(x, y, dim);
    }
  }
  Frame(image);
  return image;
}

}  // namespace picgen
