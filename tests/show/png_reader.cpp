/*
 * Reads a PNG with libpng's simplified API: first the header, for the buffer's size, then the
 * pixels.
 */
#include "tests/show/png_reader.h"

#include <png.h>

namespace show_test {

frontend::RgbImage ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  // Must come before PNG_IMAGE_SIZE, which depends on the format.
  png.format = PNG_FORMAT_RGB;
  frontend::RgbImage image{int(png.width), int(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return {};
  return image;
}

}  // namespace show_test
