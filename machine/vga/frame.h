// One picture of the display as a monitor would show it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 8-bit red, green, blue per pixel, rows top to bottom

  const uint8_t* Pixel(int x, int y) const { return &rgb[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))]; }
};

}  // namespace machine
