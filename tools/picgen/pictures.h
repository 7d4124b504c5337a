// The show's four pictures, in the order of the picture file's entries.
#pragma once
#include "tools/picgen/canvas.h"

namespace picgen {

// Slot 1: a lake between mountains at dusk, the sun low over the ridges.
Image Landscape();
// Slot 2, zoomed over slot 1: spheres of gold and chrome on a tiled floor.
Image Spheres();
// Slot 3: a banner of the Mandelbrot set's edge, in fire colours.
Image Fractal();
// Slot 4, zoomed over slot 3: the show's name in bevelled gold.
Image Logo();

}  // namespace picgen
