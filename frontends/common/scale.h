// Scales a frame to a fixed size by nearest sample, as a monitor stretches
// every 70 Hz mode to the same 4:3 picture.
#pragma once
#include "frontends/common/image.h"

namespace frontend {

inline void ScaleNearest(const RgbImage& in, RgbImage& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = in.rgb.data() + size_t(y * in.height / height) * in.width * 3;
    uint8_t* to = out.rgb.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x * in.width / width) * 3;
      to[3 * x] = p[0];
      to[3 * x + 1] = p[1];
      to[3 * x + 2] = p[2];
    }
  }
}

}  // namespace frontend
