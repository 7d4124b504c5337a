// An RGB picture with 8 bits per component, rows top to bottom.
#pragma once
#include <cstdint>
#include <vector>

namespace frontend {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3
};

}  // namespace frontend
