// Where a frame goes in the window, centred. As a VGA monitor shows it, the
// default: at 4:3 whatever the mode's pixels, as large as fits; sampled at
// the nearest pixel, each pixel of the frame becomes a block of one of two
// neighbouring sizes, in rows of alternating heights (3 and 4 for 320 x 200
// in 960 x 720), as the recording's frames are made. Or in square pixels:
// each pixel a k x k block of window pixels, the largest k that fits (at
// least 1, so that a window too small cuts the picture rather than
// squeezing it).
#pragma once
#include <algorithm>

enum class PictureShape { kMonitor, kSquarePixels };

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

inline PictureRect FitPicture(int frameWidth, int frameHeight, int outWidth, int outHeight, PictureShape shape) {
  PictureRect fit;
  if (shape == PictureShape::kSquarePixels) {
    const int block = std::max(1, std::min(outWidth / frameWidth, outHeight / frameHeight));
    fit.width = block * frameWidth;
    fit.height = block * frameHeight;
  } else if (outWidth * 3 <= outHeight * 4) {
    fit.width = outWidth;
    fit.height = (outWidth * 3 + 2) / 4;
  } else {
    fit.height = outHeight;
    fit.width = (outHeight * 4 + 1) / 3;
  }
  fit.x = (outWidth - fit.width) / 2;
  fit.y = (outHeight - fit.height) / 2;
  return fit;
}
