/*
 * Turns text into strokes placed on a picture, and measures how far a pixel lies from them. LayOut
 * fetches each character's strokes, shifts them along the line and keeps them with a scale and an
 * origin. StrokeDistance takes that result, brings the pixel back into grid units and searches the
 * segments, so the weight of the letters is left to the caller.
 */
#include "tools/picgen/lettering.h"

#include <cmath>
#include <stdexcept>

#include "tools/picgen/canvas.h"

namespace picgen {
namespace {

struct Glyph {
  double advance;
  std::vector<Stroke> strokes;
};

// The glyphs are built on the first call and live until the program ends, so the reference stays
// valid. A new character needs both a glyph and a case here, or it ends in the throw.
const Glyph& Letter(char c) {
  static const Glyph kB{4.6, {{{0, 0}, {0, 6}},
                              {{0, 0}, {2.5, 0}, {3.3, 0.7}, {3.3, 2.3}, {2.5, 3}, {0, 3}},
                              {{0, 3}, {2.8, 3}, {3.6, 3.7}, {3.6, 5.3}, {2.8, 6}, {0, 6}}}};
  static const Glyph kR{4.6, {{{0, 6}, {0, 0}, {2.6, 0}, {3.4, 0.8}, {3.4, 2.2}, {2.6, 3}, {0, 3}},
                              {{2.4, 3}, {3.6, 6}}}};
  static const Glyph kO{4.6, {{{0.7, 0}, {2.9, 0}, {3.6, 0.7}, {3.6, 5.3}, {2.9, 6}, {0.7, 6}, {0, 5.3}, {0, 0.7}, {0.7, 0}}}};
  static const Glyph kN{4.6, {{{0, 6}, {0, 0}, {3.6, 6}, {3.6, 0}}}};
  static const Glyph kT{4.6, {{{0, 0}, {3.6, 0}}, {{1.8, 0}, {1.8, 6}}}};
  // A lone upright has no ink width, so its advance is just the unit of space.
  static const Glyph kI{1.0, {{{0, 0}, {0, 6}}}};
  static const Glyph kL{4.2, {{{0, 0}, {0, 6}, {3.2, 6}}}};
  static const Glyph kE{4.4, {{{3.4, 0}, {0, 0}, {0, 6}, {3.4, 6}}, {{0, 3}, {2.6, 3}}}};
  static const Glyph kM{5.4, {{{0, 6}, {0, 0}, {2.2, 3.6}, {4.4, 0}, {4.4, 6}}}};
  static const Glyph kD{4.6, {{{0, 0}, {0, 6}, {2.4, 6}, {3.6, 4.8}, {3.6, 1.2}, {2.4, 0}, {0, 0}}}};
  static const Glyph kG{4.6, {{{3.6, 0.8}, {2.8, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {2.8, 6}, {3.6, 5.2}, {3.6, 3.4}, {2, 3.4}}}};
  static const Glyph kP{4.6, {{{0, 6}, {0, 0}, {2.6, 0}, {3.4, 0.8}, {3.4, 2.4}, {2.6, 3.2}, {0, 3.2}}}};
  static const Glyph kC{4.6, {{{3.6, 0.8}, {2.8, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {2.8, 6}, {3.6, 5.2}}}};
  static const Glyph kA{4.6, {{{0, 6}, {1.8, 0}, {3.6, 6}}, {{0.9, 3}, {2.7, 3}}}};
  static const Glyph kU{4.6, {{{0, 0}, {0, 5}, {1, 6}, {2.6, 6}, {3.6, 5}, {3.6, 0}}}};
  static const Glyph kS{4.6, {{{3.6, 0.8}, {2.8, 0}, {0.9, 0}, {0, 0.9}, {0, 2.1}, {0.9, 3}, {2.7, 3}, {3.6, 3.9},
                               {3.6, 5.1}, {2.7, 6}, {0.8, 6}, {0, 5.2}}}};
  static const Glyph kY{4.6, {{{0, 0}, {1.8, 3}}, {{3.6, 0}, {1.8, 3}, {1.8, 6}}}};
  // With the 0.9 gap that LayOut adds, a space moves the pen 2.5 units.
  static const Glyph kSpace{1.6, {}};
  switch (c) {
    case 'B': return kB;
    case 'R': return kR;
    case 'O': return kO;
    case 'N': return kN;
    case 'T': return kT;
    case 'I': return kI;
    case 'L': return kL;
    case 'E': return kE;
    case 'M': return kM;
    case 'D': return kD;
    case 'G': return kG;
    case 'P': return kP;
    case 'C': return kC;
    case 'A': return kA;
    case 'U': return kU;
    case 'S': return kS;
    case 'Y': return kY;
    case ' ': return kSpace;
  }
  throw std::invalid_argument(std::string("no strokes for the character ") + c);
}

// Projects p onto the line through a and b and clamps the position to the segment, so beyond an
// end the distance is to that end. The two ends must differ, as the squared length is the divisor.
double SegmentDistance(Point p, Point a, Point b) {
  const double bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
  const double t = Clamp01((px * bx + py * by) / (bx * bx + by * by));
  const double dx = px - bx * t, dy = py - by * t;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Lettering LayOut(const std::string& text, double scale, double centreX, double centreY) {
  Lettering line;
  double x = 0;
  for (char c : text) {
    const Glyph& g = Letter(c);
    // A copy, because the shift below must not reach the shared glyph.
    for (Stroke s : g.strokes) {
      for (Point& p : s) p.x += x;
      line.strokes.push_back(s);
    }
    x += g.advance + 0.9;
  }
  // Each advance is the glyph's ink and one unit of space, before the gap.
  line.width = x - 0.9 - 1.0;
  line.scale = scale;
  line.originX = centreX - line.width * scale / 2;
  // Half the 6-unit letter height, turned from pixel widths into rows.
  line.originY = centreY - 3 * scale / kPixelAspect;
  return line;
}

double StrokeDistance(const Lettering& text, double px, double py) {
  const Point p{(px - text.originX) / text.scale, (py - text.originY) * kPixelAspect / text.scale};
  // Text without strokes keeps this huge distance and so counts as far from every pixel.
  double best = 1e9;
  for (const Stroke& s : text.strokes)
    for (size_t i = 1; i < s.size(); ++i) best = std::fmin(best, SegmentDistance(p, s[i - 1], s[i]));
  return best;
}

}  // namespace picgen
