// The show's four pictures, in the order of the picture file's entries. One
// sun ties them together: it sets into the sea in the first scene, its
// golden sphere grows out of it, it rises under a fractal sky in the
// second, and the show's name grows out of it. The pictures share the
// 65,520 bytes of the program's heap; the two that are seen alone, a few
// seconds each, take most of it, so that the screen is bright while they
// are held.
#pragma once
#include "tools/picgen/canvas.h"

namespace picgen {

// Slot 1, drawn at (40, 45): the sun setting into the sea between lit
// headlands under a glowing sky; the sun sits on the first zoom's centre
// (165, 140).
constexpr int kLandscapeLeft = 40, kLandscapeTop = 45, kLandscapeWidth = 232, kLandscapeHeight = 114;
Image Landscape();
// Slot 2, zoomed about (165, 140): a golden sphere, the sun up close, with
// two of stone on a floor of sea-green tiles under the evening sky.
constexpr int kSpheresWidth = 104, kSpheresHeight = 44;
Image Spheres();
// Slot 3, drawn at (25, 55): the Mandelbrot set glowing in a dawn sky, the
// credits beside it; the sun rises on the second zoom's centre (170, 140).
// It spans the screen's middle, so that the final picture is centred.
constexpr int kFractalLeft = 25, kFractalTop = 55, kFractalWidth = 270, kFractalHeight = 103;
Image Fractal();
// Slot 4, zoomed about (170, 140): the show's name in bevelled gold on a
// band of the second scene, its horizon on the fractal's, which it covers
// at the zoom's end.
constexpr int kLogoWidth = 184, kLogoHeight = 32;
Image Logo();

// Where each picture's zoom centre or sun lies in its own pixels.
constexpr int kLandscapeSunX = 165 - kLandscapeLeft, kLandscapeSunY = 140 - kLandscapeTop;
constexpr int kFractalSunX = 170 - kFractalLeft, kFractalSunY = 140 - kFractalTop;

// What the second scene shows at any point of the fractal's pixels, beyond
// its edges too (sky and sea go on), without the fade into the black
// around it: the logo is lettered on the same scene.
Shade SecondScene(double x, double y);
// How the fractal fades into the black around it: over 8 pixels at its top
// and sides, over 4 at its foot, so that the sea keeps its rows.
double SecondSceneFade(double x, double y);

}  // namespace picgen
