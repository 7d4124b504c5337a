/*
 * Hands the picture to libpng's simplified API, which writes the whole file in one call.
 */
#include "frontends/common/png_writer.h"

#include <png.h>

#include <cstdio>

namespace frontend {

std::string WritePng(const std::string& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // Rows are packed, so the stride is 960 for 320 pixels.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr))
    return "cannot write " + path + ": " + png.message;
  return {};
}

}  // namespace frontend
