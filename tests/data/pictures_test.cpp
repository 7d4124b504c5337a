// The generated picture file against what the show and its picture library
// need of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

TEST(PictureFileTest, TogetherTheyUseTheWholePalette) {
  std::set<uint8_t> colours;
  for (const PictureEntry& e : Entries()) colours.insert(e.pixels.begin(), e.pixels.end());
  std::printf("colours used: %zu of 256\n", colours.size());
  EXPECT_GE(colours.size(), 232u);
}

// The palette is made of long ramps, each starting at black, whose
// neighbouring colours differ so little that a gradient shows no bands.
TEST(PictureFileTest, PaletteIsLongSmoothRamps) {
  const auto entries = Entries();
  ASSERT_FALSE(entries.empty());
  const auto& p = entries[0].palette;
  int rampStart = 0, ramps = 0;
  for (int k = 1; k <= 256; ++k) {
    const bool black = k < 256 && (p[3 * k] | p[3 * k + 1] | p[3 * k + 2]) == 0;
    if (k == 256 || black) {
      ++ramps;
      EXPECT_GE(k - rampStart, 32) << "ramp from colour " << rampStart;
      rampStart = k;
      continue;
    }
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::abs(p[3 * k + c] - p[3 * (k - 1) + c]), 2) << "colour " << k << " component " << c;
  }
  EXPECT_LE(ramps, 8);
}

int Luminance(const PictureEntry& e, int x, int y) {
  const uint8_t* rgb = &e.palette[3 * e.pixels[size_t(y) * e.width + x]];
  return 3 * rgb[0] + 6 * rgb[1] + rgb[2];
}

// The brightness at which `share` of a picture's pixels are darker.
int Percentile(const PictureEntry& e, double share) {
  std::vector<int> all;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) all.push_back(Luminance(e, x, y));
  std::sort(all.begin(), all.end());
  return all[size_t(share * (all.size() - 1))];
}

double MeanLuminance(const PictureEntry& e, int cx, int cy, int radius) {
  double sum = 0;
  int n = 0;
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x, ++n) sum += Luminance(e, x, y);
  return sum / n;
}

// Each zoom grows out of something the eye is already on: the first
// picture of the scene covers the zoom's centre with one of its brightest
// features, and the zoomed picture is bright at its own centre, which its
// first small steps show.
TEST(PictureFileTest, EachZoomGrowsOutOfABrightFeature) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  for (int scene = 0; scene < 2; ++scene) {
    SCOPED_TRACE(testing::Message() << "scene " << scene + 1);
    const PictureEntry& under = entries[2 * scene];
    const PictureEntry& zoomed = entries[2 * scene + 1];
    const Placement& drawn = kSlots[2 * scene];
    const Placement& zoom = kSlots[2 * scene + 1];
    const int cx = zoom.x - drawn.x, cy = zoom.y - drawn.y;
    ASSERT_GE(cx, 2);
    ASSERT_GE(cy, 2);
    ASSERT_LT(cx + 2, under.width) << "the picture under the zoom does not reach its centre";
    ASSERT_LT(cy + 2, under.height) << "the picture under the zoom does not reach its centre";
    EXPECT_GE(MeanLuminance(under, cx, cy, 2), Percentile(under, 0.95));
    EXPECT_GE(MeanLuminance(zoomed, zoomed.width / 2, zoomed.height / 2, 2), Percentile(zoomed, 0.9));
  }
}

// Every picture fades into the black screen around it: its outermost row
// and column of pixels are black or next to it.
TEST(PictureFileTest, EdgesFadeIntoTheBlack) {
  for (const PictureEntry& e : Entries()) {
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        if (x != 0 && y != 0 && x != e.width - 1 && y != e.height - 1) continue;
        const uint8_t* rgb = &e.palette[3 * e.pixels[size_t(y) * e.width + x]];
        ASSERT_LE(std::max({rgb[0], rgb[1], rgb[2]}), 3) << "pixel " << x << ", " << y;
      }
    }
  }
}

// No stray pixels: no pixel stands out, brighter or darker than all eight
// of its neighbours by more than a gradient's step (a lone star or a speck
// of noise would). Edges, anti-aliased, pass through levels between their
// sides.
TEST(PictureFileTest, NoStrayPixels) {
  int entry = 0;
  for (const PictureEntry& e : Entries()) {
    ++entry;
    int stray = 0;
    for (int y = 1; y + 1 < e.height && stray <= 5; ++y) {
      for (int x = 1; x + 1 < e.width && stray <= 5; ++x) {
        const int here = Luminance(e, x, y);
        int low = 1 << 20, high = -1;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            low = std::min(low, Luminance(e, x + dx, y + dy));
            high = std::max(high, Luminance(e, x + dx, y + dy));
          }
        }
        // Luminance is in tenths of a DAC level: 8 levels.
        if (here > high + 80 || here < low - 80) {
          ++stray;
          ADD_FAILURE() << "picture " << entry << ": stray pixel at " << x << ", " << y;
        }
      }
    }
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
