/*
 * Pictures are built as colour numbers plus a palette, and ToRgb expands them to three bytes a
 * pixel only when asked. Both index functions start from Blank, which sizes the picture and fixes
 * its palette from the DAC, and then fill in the pixels.
 */
#include "machine/vga/frame_render.h"

#include <algorithm>

#include "machine/vga/text_font.h"
#include "platform/hw/vga.h"

namespace machine {

namespace {

constexpr int kGraphicsWidth = platform::vga::kGraphicsWidth, kGraphicsHeight = platform::vga::kGraphicsHeight;
constexpr int kColumns = platform::vga::kTextColumns, kRows = platform::vga::kTextRows;
constexpr int kCellWidth = 9, kCellHeight = 16;

// The colour every pixel value shows, through the pixel mask.
IndexedFrame Blank(int width, int height, const Dac& dac) {
  IndexedFrame f{width, height, std::vector<uint8_t>(std::size_t(width) * std::size_t(height))};
  for (int i = 0; i < 256; ++i) {
    // The pixel mask goes into the palette, so the pixels keep their unmasked numbers. With mask
    // 0x0F, entry 0x12 gets the colour of DAC entry 2; a level of 42 becomes 170.
    const DacColour& c = dac.Lookup(uint8_t(i));
    f.palette[std::size_t(3 * i)] = ScaleLevel(c.red);
    f.palette[std::size_t(3 * i + 1)] = ScaleLevel(c.green);
    f.palette[std::size_t(3 * i + 2)] = ScaleLevel(c.blue);
  }
  return f;
}

}  // namespace

IndexedFrame IndexGraphics(const uint8_t* window, const Dac& dac) {
  IndexedFrame f = Blank(kGraphicsWidth, kGraphicsHeight, dac);
  // The picture's size sets the length, so the window must hold at least width x height bytes.
  std::copy(window, window + f.pixels.size(), f.pixels.begin());
  return f;
}

IndexedFrame IndexText(const uint8_t* cells, const Dac& dac) {
  const int width = kColumns * kCellWidth;
  IndexedFrame f = Blank(width, kRows * kCellHeight, dac);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const uint8_t ch = cells[2 * (row * kColumns + col)];
      const uint8_t attribute = cells[2 * (row * kColumns + col) + 1];
      // Attribute 0x1F gives foreground 15 on background 1; bit 7 is dropped, so 0x9F looks the
      // same.
      const uint8_t fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = kTextFont[ch][y];
        uint8_t* out = &f.pixels[std::size_t(row * kCellHeight + y) * width + std::size_t(col * kCellWidth)];
        for (int x = 0; x < kCellWidth; ++x) {
          // A font row has only eight bits, so the ninth column is handled apart: 7 - x would be a
          // negative shift there.
          const bool on = x < 8 ? (bits >> (7 - x)) & 1 : lineGraphics && (bits & 1);
          out[x] = on ? fg : bg;
        }
      }
    }
  }
  return f;
}

Frame ToRgb(const IndexedFrame& picture) {
  Frame f{picture.width, picture.height, std::vector<uint8_t>(3 * picture.pixels.size())};
  uint8_t* out = f.rgb.data();
  for (uint8_t p : picture.pixels) {
    const uint8_t* c = &picture.palette[3 * std::size_t(p)];
    *out++ = c[0];
    *out++ = c[1];
    *out++ = c[2];
  }
  return f;
}

}  // namespace machine
