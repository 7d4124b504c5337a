// The show's four pictures, in the order of the picture file's entries. One
// sun ties them together: it sets into the sea in the first scene, its
// golden sphere grows out of it, it rises under a fractal sky in the
// second, and the show's name grows out of it in front of its disc.
#pragma once
#include "tools/picgen/canvas.h"

namespace picgen {

// Slot 1, drawn at (40, 45): the sun setting into the sea between dark
// headlands; the sun sits on the first zoom's centre (165, 140), and the
// sea reaches below the zoomed picture's lower edge.
Image Landscape();
// Slot 2, zoomed about (165, 140): a golden sphere, the sun up close, with
// two of stone on a floor of sea-green tiles under the dusk.
Image Spheres();
// Slot 3, drawn at (25, 55): the Mandelbrot set as a dark planet with a
// glowing rim in a dawn sky, and the credits; the sun rises on the second
// zoom's centre (170, 140).
Image Fractal();
// Slot 4, zoomed about (170, 140): the show's name in bevelled gold on a
// band of the second scene that reaches past the fractal to the right, its
// horizon on the fractal's, so that the final picture is one group centred
// on the screen.
Image Logo();

// Where each picture's zoom centre or sun lies in its own pixels.
constexpr int kLandscapeSunX = 165 - 40, kLandscapeSunY = 140 - 45;
constexpr int kFractalSunX = 170 - 25, kFractalSunY = 140 - 55;

// The second scene, drawn at (25, 55), and what it shows at any point in its
// own pixels, beyond its edges too (sky and sea go on), without the fade
// into the black around it: the logo is lettered on the same scene.
constexpr int kFractalLeft = 25, kFractalTop = 55, kFractalWidth = 168, kFractalHeight = 94;
Shade SecondScene(double x, double y);

}  // namespace picgen
