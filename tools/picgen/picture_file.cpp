/*
 * Packs one picture as a file entry at the end of a byte vector; both checks run before the first
 * byte is added, so a rejected picture or palette leaves the vector as it was.
 */
#include "tools/picgen/picture_file.h"

#include <stdexcept>

namespace picgen {

void AppendPicture(std::vector<uint8_t>& file, const Image& image, const Palette& palette) {
  if (image.width < 1 || image.height < 1 || image.width * image.height > 65535)
    throw std::invalid_argument("picture size outside what an entry holds");
  for (uint8_t level : palette)
    if (level > 63) throw std::invalid_argument("palette level above 63");
  auto word = [&](int v) {
    // Low byte first: a width of 232 becomes E8 00.
    file.push_back(uint8_t(v));
    file.push_back(uint8_t(v >> 8));
  };
  word(0);
  word(0);
  word(image.width);
  word(image.height);
  word(0);
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), image.pixels.begin(), image.pixels.end());
}

}  // namespace picgen
