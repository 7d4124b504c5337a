// One picture of the display as a monitor would show it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 8-bit red, green, blue per pixel, rows top to bottom

  const uint8_t* Pixel(int x, int y) const { return &rgb[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))]; }
  bool operator==(const Frame&) const = default;
};

// The same picture as the colour numbers the adapter reads and the 256
// colours they stand for: a quarter of the bytes, and a palette change
// leaves the pixels as they are, so a host that draws through a palette
// takes this.
struct IndexedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;             // a colour number per pixel, rows top to bottom
  std::array<uint8_t, 3 * 256> palette{};  // 8-bit red, green, blue of each colour number

  bool operator==(const IndexedFrame&) const = default;
};

}  // namespace machine
