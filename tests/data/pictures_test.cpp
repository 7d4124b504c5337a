// The generated picture file against what the show and its picture library
// need of it.
#include <gtest/gtest.h>

#include <set>

#include "tests/data/data_files.h"
#include "tests/data/picture_reader.h"

namespace datacheck {
namespace {

std::vector<PictureEntry> Entries() {
  std::string error;
  auto entries = ReadPictures(ReadFile(kPictureFile), error);
  if (!entries) ADD_FAILURE() << error;
  return entries ? *entries : std::vector<PictureEntry>{};
}

struct Placement {
  int minWidth, minHeight, maxWidth, maxHeight;
  bool zoomed;
  int x, y;  // top-left corner when drawn, centre when zoomed
};

// Slots 1 and 3 are drawn at full size, 2 and 4 zoomed from step 4 to 127.
constexpr Placement kSlots[4] = {
    {1, 1, 280, 155, false, 40, 45},
    {16, 16, 313, 122, true, 165, 140},
    {1, 1, 295, 145, false, 25, 55},
    {16, 16, 303, 122, true, 170, 140},
};

TEST(PictureFileTest, HoldsExactlyTheFourPicturesWithinTheirLimits) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u) << "a fifth entry would be skipped; fewer leave a slot empty";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "slot " << i + 1);
    const PictureEntry& e = entries[i];
    const Placement& p = kSlots[i];
    EXPECT_GE(e.width, p.minWidth);
    EXPECT_GE(e.height, p.minHeight);
    EXPECT_LE(e.width, p.maxWidth);
    EXPECT_LE(e.height, p.maxHeight);
  }
}

TEST(PictureFileTest, AllFourFitTheHeapTogether) {
  // Each block is the pixels plus room for the paragraph alignment, in
  // 8-byte units, out of a heap of 65,520 bytes.
  int heap = 0;
  for (const PictureEntry& e : Entries()) heap += (e.width * e.height + 16 + 7) / 8 * 8;
  EXPECT_LE(heap, 65520);
}

TEST(PictureFileTest, OneSharedPaletteWithBlackBackground) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  // The fade-ins bring up slot 4's palette and then switch to slot 1's, and
  // every picture is seen in slot 1's: they must all be the same.
  for (const PictureEntry& e : entries) EXPECT_EQ(e.palette, entries[0].palette);
  for (uint8_t level : entries[0].palette) ASSERT_LE(level, 63);
  // The screen around the pictures, and between the scenes, is colour 0.
  EXPECT_EQ(entries[0].palette[0] | entries[0].palette[1] | entries[0].palette[2], 0);
}

TEST(PictureFileTest, PicturesArePicturesNotFlatFills) {
  for (const PictureEntry& e : Entries()) {
    std::set<uint8_t> colours(e.pixels.begin(), e.pixels.end());
    EXPECT_GE(colours.size(), 24u);
  }
}

// The zoom's rectangle and its source columns at one step, computed as the
// picture library computes them.
struct ZoomStep {
  int left, top, width, height;
  int highestSourceColumn, highestSourceRow;
};

ZoomStep Zoom(int w, int h, int x, int y, int step) {
  const int zw = (step * w + 64) >> 7, zh = (step * h + 64) >> 7;
  ZoomStep z{x - ((zw + 1) >> 1), y - ((zh + 1) >> 1), zw, zh, 0, 0};
  const int rowBias = (zh + 1) >> 1, halfW = (w + 1) >> 1, halfZw = (zw + 1) >> 1;
  const int colBias = (halfZw + 1) >> 1;
  for (int j = 0; j < zw; ++j) z.highestSourceColumn = std::max(z.highestSourceColumn, (j * halfW + colBias) / halfZw);
  for (int i = 0; i < zh; ++i) z.highestSourceRow = std::max(z.highestSourceRow, (i * h + rowBias) / zh);
  return z;
}

TEST(PictureFileTest, PicturesStayOnScreenWhenDrawnAndZoomed) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "slot " << i + 1);
    const PictureEntry& e = entries[i];
    const Placement& p = kSlots[i];
    if (!p.zoomed) {
      EXPECT_LE(p.x + e.width, 320);
      EXPECT_LE(p.y + e.height, 200);
      continue;
    }
    for (int step = 4; step <= 127; ++step) {
      const ZoomStep z = Zoom(e.width, e.height, p.x, p.y, step);
      SCOPED_TRACE(testing::Message() << "step " << step);
      ASSERT_GE(z.width, 1);
      ASSERT_GE(z.height, 1);
      ASSERT_GE(z.left, 0);
      ASSERT_GE(z.top, 0);
      ASSERT_LE(z.left + z.width, 320);
      ASSERT_LE(z.top + z.height, 200);
      // Odd widths make the last column take the next row's first pixel.
      ASSERT_LT(z.highestSourceColumn, e.width);
      ASSERT_LT(z.highestSourceRow, e.height);
    }
  }
}

}  // namespace
}  // namespace datacheck
