#include "pictures/drawing.h"

#include "pictures/library_error.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/far_memory.h"
#include "platform/hw/vga.h"

namespace pictures {

namespace {

constexpr uint16_t kScreenWidth = platform::vga::kGraphicsWidth;
constexpr uint16_t kMaxRows = 256;  // the row counter is 8-bit

inline uint16_t Mul(uint16_t a, uint16_t b) { return uint16_t(uint32_t(a) * b); }

}  // namespace

void DrawPicture(uint8_t slot, uint16_t x, uint16_t y) {
  const PictureSlot& s = SlotNumber(slot);
  const uint16_t w = s.width, h = s.height;
  const uint16_t base = uint16_t(Mul(y, kScreenWidth) + x);
  if (h < 1 || h > kMaxRows) PictureError(kErrorOutOfRange);
  for (uint16_t r = 0; r < h; ++r)
    platform::CopyFarToFar(platform::MakeFar(platform::vga::kGraphicsSegment, uint16_t(base + Mul(r, kScreenWidth))),
                           platform::MakeFar(s.pixels, Mul(r, w)), w);
}

// The column mapping works on halved sizes, so for some odd widths the last
// column of a row takes source column w, the first pixel of the next row;
// on the last row that, and the row after a one-row picture, lie past the
// pixels. Such a sample takes the picture's nearest pixel instead: the same
// column (at most the last) of the last row.
void ZoomPicture(uint8_t slot, uint16_t x, uint16_t y, uint16_t step) {
  const PictureSlot& s = SlotNumber(slot);
  const uint16_t w = s.width, h = s.height;
  const uint16_t count = Mul(w, h);
  const uint16_t zw = uint16_t(Mul(step, w) + 64) >> 7;
  const uint16_t zh = uint16_t(Mul(step, h) + 64) >> 7;
  if (zw == 0 || zh == 0) PictureError(kErrorDivisionByZero);

  const uint16_t left = uint16_t(x - (uint16_t(zw + 1) >> 1));
  const uint16_t top = uint16_t(y - (uint16_t(zh + 1) >> 1));
  const uint16_t start = uint16_t(Mul(top, kScreenWidth) + left);
  const uint16_t rowBias = uint16_t(zh + 1) >> 1;
  const uint16_t halfW = uint16_t(w + 1) >> 1;
  const uint16_t halfZw = uint16_t(zw + 1) >> 1;
  const uint16_t colBias = uint16_t(halfZw + 1) >> 1;

  for (uint16_t i = 0; i < zh; ++i) {
    const uint16_t sourceRow = uint16_t(Mul(i, h) + rowBias) / zh;
    const uint16_t rowBase = Mul(sourceRow, w);
    const uint16_t lastRow = sourceRow < h ? sourceRow : uint16_t(h - 1);
    const uint16_t screenRow = uint16_t(start + Mul(i, kScreenWidth));
    for (uint16_t j = 0; j < zw; ++j) {
      const uint16_t sourceColumn = uint16_t(Mul(j, halfW) + colBias) / halfZw;
      uint16_t offset = uint16_t(rowBase + sourceColumn);
      if (offset >= count) offset = uint16_t(Mul(lastRow, w) + (sourceColumn < w ? sourceColumn : uint16_t(w - 1)));
      platform::PokeByte(platform::MakeFar(platform::vga::kGraphicsSegment, uint16_t(screenRow + j)),
                         platform::PeekByte(platform::MakeFar(s.pixels, offset)));
    }
  }
}

}  // namespace pictures
