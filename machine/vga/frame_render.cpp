#include "machine/vga/frame_render.h"

#include <array>

#include "machine/vga/text_font.h"
#include "platform/hw/vga.h"

namespace machine {

namespace {

constexpr int kGraphicsWidth = platform::vga::kGraphicsWidth, kGraphicsHeight = platform::vga::kGraphicsHeight;
constexpr int kColumns = platform::vga::kTextColumns, kRows = platform::vga::kTextRows;
constexpr int kCellWidth = 9, kCellHeight = 16;

using Rgb = std::array<uint8_t, 3>;

Rgb ToRgb(const DacColour& c) { return {ScaleLevel(c.red), ScaleLevel(c.green), ScaleLevel(c.blue)}; }

}  // namespace

Frame RenderGraphics(const uint8_t* window, const Dac& dac) {
  std::array<Rgb, 256> colours;
  for (int i = 0; i < 256; ++i) colours[std::size_t(i)] = ToRgb(dac.Lookup(uint8_t(i)));
  Frame f{kGraphicsWidth, kGraphicsHeight, std::vector<uint8_t>(std::size_t(3 * kGraphicsWidth * kGraphicsHeight))};
  uint8_t* out = f.rgb.data();
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i, out += 3) {
    const Rgb& c = colours[window[i]];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }
  return f;
}

Frame RenderText(const uint8_t* cells, const Dac& dac) {
  const int width = kColumns * kCellWidth, height = kRows * kCellHeight;
  Frame f{width, height, std::vector<uint8_t>(std::size_t(3 * width * height))};
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const uint8_t ch = cells[2 * (row * kColumns + col)];
      const uint8_t attribute = cells[2 * (row * kColumns + col) + 1];
      const Rgb fg = ToRgb(dac.Lookup(attribute & 0x0F));
      const Rgb bg = ToRgb(dac.Lookup((attribute >> 4) & 0x07));
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = kTextFont[ch][y];
        uint8_t* out = &f.rgb[3 * (std::size_t(row * kCellHeight + y) * width + std::size_t(col * kCellWidth))];
        for (int x = 0; x < kCellWidth; ++x, out += 3) {
          const bool on = x < 8 ? (bits >> (7 - x)) & 1 : lineGraphics && (bits & 1);
          const Rgb& c = on ? fg : bg;
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
        }
      }
    }
  }
  return f;
}

}  // namespace machine
