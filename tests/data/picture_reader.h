// A reader of the picture file, for checking the generated one: entries of
// 4 skipped bytes, width and height (little-endian), 2 skipped bytes, a
// 768-byte palette and width x height pixels.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datacheck {

struct PictureEntry {
  int width = 0;
  int height = 0;
  std::array<uint8_t, 768> palette{};
  std::vector<uint8_t> pixels;
};

// All entries, or nothing with the reason in `error`: a truncated entry or
// more than the 32 a picture store holds.
std::optional<std::vector<PictureEntry>> ReadPictures(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace datacheck
