/*
 * Walks the bytes entry by entry, each starting where the previous one's pixels end, and rejects
 * the whole file at the first entry that does not fit; empty input gives an empty list, not an
 * error.
 */
#include "tests/data/picture_reader.h"

#include <algorithm>

namespace datacheck {

std::optional<std::vector<PictureEntry>> ReadPictures(const std::vector<uint8_t>& bytes, std::string& error) {
  std::vector<PictureEntry> entries;
  size_t at = 0;
  while (at < bytes.size()) {
    if (entries.size() == 32) {
      error = "more than 32 entries";
      return std::nullopt;
    }
    // The loop condition keeps at below the size, so this subtraction cannot wrap.
    if (bytes.size() - at < 778) {
      error = "entry " + std::to_string(entries.size() + 1) + " cut short in its header";
      return std::nullopt;
    }
    PictureEntry e;
    e.width = bytes[at + 4] | bytes[at + 5] << 8;
    e.height = bytes[at + 6] | bytes[at + 7] << 8;
    std::copy_n(&bytes[at + 10], 768, e.palette.begin());
    at += 778;
    // The reader takes width x height modulo 65,536 as the pixel count.
    const size_t count = size_t(e.width * e.height) & 0xFFFF;
    // A 300 x 250 entry counts 75,000 - 65,536 = 9,464 pixels, so the stored pixels can be fewer
    // than width x height.
    if (bytes.size() - at < count) {
      error = "entry " + std::to_string(entries.size() + 1) + " cut short in its pixels";
      return std::nullopt;
    }
    e.pixels.assign(bytes.begin() + long(at), bytes.begin() + long(at + count));
    at += count;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace datacheck
