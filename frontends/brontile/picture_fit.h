// Where a frame goes in the window: every pixel of the frame becomes a
// whole block of window pixels, all alike, and the picture comes as close
// to the 4:3 of a VGA monitor as whole blocks allow, as large as fits,
// centred.
#pragma once
#include <cmath>

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

inline PictureRect FitPicture(int frameWidth, int frameHeight, int outWidth, int outHeight) {
  PictureRect best{0, 0, frameWidth, frameHeight};
  double bestError = INFINITY;
  for (int blockHeight = 1; blockHeight * frameHeight <= outHeight; ++blockHeight)
    for (int blockWidth = 1; blockWidth * frameWidth <= outWidth; ++blockWidth) {
      int width = blockWidth * frameWidth, height = blockHeight * frameHeight;
      double error = std::fabs(std::log(3.0 * width / (4.0 * height)));
      // Among blocks as true to 4:3, the larger picture.
      if (error < bestError - 1e-9 || (error < bestError + 1e-9 && width * height > best.width * best.height)) {
        best = {0, 0, width, height};
        bestError = error;
      }
    }
  best.x = (outWidth - best.width) / 2;
  best.y = (outHeight - best.height) / 2;
  return best;
}
