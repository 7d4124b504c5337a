// Letters drawn as strokes: capitals on a grid 6 units tall (y down), laid
// out in a line and measured as the distance to the nearest stroke, so a
// picture can give them any weight, bevel or outline.
#pragma once
#include <string>
#include <vector>

namespace picgen {

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;

// A line of text placed on a picture.
struct Lettering {
  std::vector<Stroke> strokes;  // in grid units
  double width = 0;             // grid units, from the first stroke's centre to the last's
  double scale = 1;             // pixel widths per grid unit
  double originX = 0, originY = 0;  // the pixel position of grid (0, 0)
};

// `text` (the capitals the show writes and spaces) with its grid units
// `scale` pixels wide and its middle at (centreX, centreY); throws for a
// character it has no strokes for.
Lettering LayOut(const std::string& text, double scale, double centreX, double centreY);

// Distance in grid units from a pixel to the nearest stroke's centre line.
double StrokeDistance(const Lettering& text, double px, double py);

}  // namespace picgen
