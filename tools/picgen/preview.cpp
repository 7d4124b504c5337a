/*
 * Turns indexed pictures into stretched RGB files. WritePreviews first writes each picture alone,
 * then pastes pairs of them into two blank 320 x 200 screens and writes those through the same
 * WritePng, which looks every pixel up in the shared palette.
 */
#include "tools/picgen/preview.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace picgen {
namespace {

// 2 x 2.4 per pixel: 5 columns by 6 rows for every 2.5 x 2.5 pixels.
constexpr int kScaleX = 5, kScaleY = 6, kScaleDivisor = 2;

void WritePng(const std::string& path, const Image& image, const Palette& palette) {
  // A 320 x 200 screen becomes 800 x 600.
  const int w = image.width * kScaleX / kScaleDivisor, h = image.height * kScaleY / kScaleDivisor;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Nearest source pixel, rounded down: output columns 0 to 4 read source columns 0, 0, 0, 1,
      // 1, and each source row is repeated three times. Rounding down also keeps the last column
      // and row inside the picture.
      const uint8_t colour = image.At(x * kScaleDivisor / kScaleX, y * kScaleDivisor / kScaleY);
      for (int c = 0; c < 3; ++c) {
        const int level = palette[3 * colour + c];
        // Widens 6 bits to 8 by repeating the top two bits at the bottom, so 63 becomes 255 rather
        // than 252 and 0 stays 0.
        rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(level << 2 | level >> 4);
      }
    }
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back here, so this must come
  // before the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgb[size_t(y) * w * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void Place(Image& screen, const Image& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) screen.At(left + x, top + y) = picture.At(x, y);
}

// The last zoom step (127/128) scales the picture almost to full size; the
// full size shows what the viewer sees closely enough.
void PlaceCentred(Image& screen, const Image& picture, int centreX, int centreY) {
  Place(screen, picture, centreX - (picture.width + 1) / 2, centreY - (picture.height + 1) / 2);
}

}  // namespace

void WritePreviews(const std::string& folder, const std::vector<Image>& pictures, const Palette& palette) {
  for (size_t i = 0; i < pictures.size(); ++i)
    WritePng(folder + "/picture" + std::to_string(i + 1) + ".png", pictures[i], palette);
  Image scene1(320, 200), scene2(320, 200);
  Place(scene1, pictures[0], 40, 45);
  // Placed second because Place copies every pixel, black ones too, and so covers what lies
  // beneath: 136 x 68 centred here starts at (97, 106).
  PlaceCentred(scene1, pictures[1], 165, 140);
  Place(scene2, pictures[2], 25, 55);
  PlaceCentred(scene2, pictures[3], 170, 140);
  WritePng(folder + "/scene1.png", scene1, palette);
  WritePng(folder + "/scene2.png", scene2, palette);
}

}  // namespace picgen
