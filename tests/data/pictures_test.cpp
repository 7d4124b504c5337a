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
  // Every picture is seen in slot 1's palette: the first three carry it.
  for (int i = 1; i < 3; ++i) EXPECT_EQ(entries[i].palette, entries[0].palette);
  for (uint8_t level : entries[0].palette) ASSERT_LE(level, 63);
  for (uint8_t level : entries[3].palette) ASSERT_LE(level, 63);
  // The screen around the pictures, and between the scenes, is colour 0.
  EXPECT_EQ(entries[0].palette[0] | entries[0].palette[1] | entries[0].palette[2], 0);
}

// The fade-ins bring slot 4's palette up from black, (level * step) >> 7 at
// steps 0 to 127, then switch to slot 1's. The last step lands on slot 1's
// colours, so the switch changes nothing, and neither moves the picture more
// than twice as much as the fade's median step does.
TEST(PictureFileTest, FadesEndWithoutAJump) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  const auto& target = entries[3].palette;
  const auto& shown = entries[0].palette;
  for (size_t c = 0; c < shown.size(); ++c) ASSERT_EQ(target[c] * 127 >> 7, shown[c]) << "palette byte " << c;
  for (int slot : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot + 1);
    const PictureEntry& e = entries[slot];
    // The mean change of the pixels' luminance from one retrace to the next.
    auto luminance = [&](int step, uint8_t colour) {
      const auto level = [&](int c) { return step > 127 ? shown[3 * colour + c] : target[3 * colour + c] * step >> 7; };
      return 3 * level(0) + 6 * level(1) + level(2);
    };
    std::vector<double> changes;
    for (int step = 1; step <= 128; ++step) {
      double sum = 0;
      for (uint8_t p : e.pixels) sum += std::abs(luminance(step, p) - luminance(step - 1, p));
      changes.push_back(sum / double(e.pixels.size()));
    }
    std::vector<double> sorted = changes;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    ASSERT_GT(median, 0);
    EXPECT_LE(changes[126], 2 * median) << "the fade's last step";
    EXPECT_LE(changes[127], 2 * median) << "the switch to slot 1's palette";
  }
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

using Palette = std::array<uint8_t, 768>;

// Brightness in tenths of a DAC level, weighted as the eye weighs the three.
int Luminance(const Palette& palette, uint8_t colour) {
  return 3 * palette[3 * colour] + 6 * palette[3 * colour + 1] + palette[3 * colour + 2];
}

int Luminance(const PictureEntry& e, int x, int y) { return Luminance(e.palette, e.pixels[size_t(y) * e.width + x]); }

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
// features, and the zoomed picture is bright at its own centre too, among
// its brightest quarter (the name's gold stands on a dawn sky as bright),
// so that its first small steps show no dark hole in that feature.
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
    EXPECT_GE(MeanLuminance(zoomed, zoomed.width / 2, zoomed.height / 2, 2), Percentile(zoomed, 0.75));
  }
}

// A w x h picture zoomed about (x, y) at one step, as the picture library
// zooms it: its rectangle on the screen and the source row and column of
// each of its rows and columns.
struct ZoomMap {
  ZoomMap(int w, int h, int x, int y, int step)
      : w(w), h(h), width((step * w + 64) >> 7), height((step * h + 64) >> 7),
        left(x - ((width + 1) >> 1)), top(y - ((height + 1) >> 1)) {}
  int Row(int i) const { return std::min((i * h + ((height + 1) >> 1)) / height, h - 1); }
  int Column(int j) const {
    const int halfW = (w + 1) >> 1, halfZw = (width + 1) >> 1;
    return std::min((j * halfW + ((halfZw + 1) >> 1)) / halfZw, w - 1);
  }
  int w, h, width, height, left, top;
};

// The screen as the show leaves it, in colour indexes: pictures drawn at
// their corners and zoomed about their centres as the picture library does.
struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
  uint8_t& At(int x, int y) { return pixels[size_t(y) * 320 + x]; }

  void Draw(const PictureEntry& e, int left, int top) {
    for (int y = 0; y < e.height; ++y)
      for (int x = 0; x < e.width; ++x) At(left + x, top + y) = e.pixels[size_t(y) * e.width + x];
  }
  void Zoom(const PictureEntry& e, int x, int y, int step) {
    const ZoomMap zoom(e.width, e.height, x, y, step);
    for (int i = 0; i < zoom.height; ++i)
      for (int j = 0; j < zoom.width; ++j)
        At(zoom.left + j, zoom.top + i) = e.pixels[size_t(zoom.Row(i)) * e.width + zoom.Column(j)];
  }
};

// Every picture fades into the black screen around it: its outermost row
// and column of pixels are black or next to it. The logo's edges that lie
// over the fractal when it is complete continue the fractal instead.
TEST(PictureFileTest, EdgesFadeIntoTheBlackOrContinueThePictureBeneath) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  Screen fractal;
  fractal.Draw(entries[2], kSlots[2].x, kSlots[2].y);
  Screen logo;
  logo.Zoom(entries[3], kSlots[3].x, kSlots[3].y, 127);
  const PictureEntry& last = entries[3];
  const int zw = (127 * last.width + 64) >> 7, zh = (127 * last.height + 64) >> 7;
  const int left = kSlots[3].x - ((zw + 1) >> 1), top = kSlots[3].y - ((zh + 1) >> 1);
  double difference = 0;
  int continued = 0;
  for (int y = top; y < top + zh; ++y) {
    for (int x = left; x < left + zw; ++x) {
      if (x != left && y != top && x != left + zw - 1 && y != top + zh - 1) continue;
      const bool overFractal = x >= kSlots[2].x && x < kSlots[2].x + entries[2].width && y >= kSlots[2].y &&
                               y < kSlots[2].y + entries[2].height;
      if (!overFractal) continue;
      ++continued;
      difference += std::abs(Luminance(entries[0].palette, logo.At(x, y)) - Luminance(entries[0].palette, fractal.At(x, y)));
    }
  }
  if (continued) {
    std::printf("the logo's edge over the fractal: %d pixels, %.1f tenths of a level apart\n", continued, difference / continued);
    EXPECT_LE(difference / continued, 30.0) << "the logo's edge stands out from the fractal beneath";
  }
  for (int i = 0; i < 4; ++i) {
    const PictureEntry& e = entries[i];
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        if (x != 0 && y != 0 && x != e.width - 1 && y != e.height - 1) continue;
        if (i == 3) {
          // Where this edge pixel lands at the last step.
          const int sx = left + (x * zw) / e.width, sy = top + (y * zh) / e.height;
          if (sx >= kSlots[2].x && sx < kSlots[2].x + entries[2].width && sy >= kSlots[2].y &&
              sy < kSlots[2].y + entries[2].height)
            continue;
        }
        const uint8_t* rgb = &e.palette[3 * e.pixels[size_t(y) * e.width + x]];
        ASSERT_LE(std::max({rgb[0], rgb[1], rgb[2]}), 3) << "picture " << i + 1 << " pixel " << x << ", " << y;
      }
    }
  }
}

// A picture's horizon: the row, among rows top..bottom of the screen, where
// the median of columns first..last turns darkest downwards, which letters
// or a sun on a few columns do not move.
int HorizonRow(Screen& screen, const Palette& palette, int first, int last, int top, int bottom) {
  int best = -1, bestDrop = -1 << 20;
  for (int y = top + 1; y < bottom - 1; ++y) {
    std::vector<int> drops;
    for (int x = first; x <= last; ++x)
      drops.push_back(Luminance(palette, screen.At(x, y - 1)) - Luminance(palette, screen.At(x, y + 1)));
    std::nth_element(drops.begin(), drops.begin() + drops.size() / 2, drops.end());
    if (drops[drops.size() / 2] > bestDrop) bestDrop = drops[drops.size() / 2], best = y;
  }
  return best;
}

// The finished logo's horizon lies on the fractal's, within a row.
TEST(PictureFileTest, TheLogosHorizonIsTheFractals) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  const PictureEntry& logo = entries[3];
  const int zw = (127 * logo.width + 64) >> 7, zh = (127 * logo.height + 64) >> 7;
  const int left = kSlots[3].x - ((zw + 1) >> 1), top = kSlots[3].y - ((zh + 1) >> 1);
  const int first = std::max(left, kSlots[2].x + 16), last = std::min(left + zw, kSlots[2].x + entries[2].width - 16);
  ASSERT_LT(first, last) << "the logo does not lie over the fractal";
  Screen fractal, logoOnly;
  fractal.Draw(entries[2], kSlots[2].x, kSlots[2].y);
  logoOnly.Zoom(logo, kSlots[3].x, kSlots[3].y, 127);
  const int a = HorizonRow(fractal, entries[0].palette, first, last, top, top + zh);
  const int b = HorizonRow(logoOnly, entries[0].palette, first, last, top, top + zh);
  std::printf("horizon: fractal row %d, logo row %d\n", a, b);
  EXPECT_NEAR(a, b, 1);
}

// Whether the horizon shows in column x of the screen: within a row of
// `row`, a pixel is six levels brighter than the one two rows below it.
bool HorizonShows(Screen& screen, const Palette& palette, int x, int row, int top, int bottom) {
  for (int y = std::max(row - 1, top + 1); y <= std::min(row + 1, bottom - 2); ++y)
    if (Luminance(palette, screen.At(x, y - 1)) - Luminance(palette, screen.At(x, y + 1)) >= 60) return true;
  return false;
}

struct Continuity {
  double worst = 1;  // the share of the horizon's columns it shows in
  int step = 0;      // in the zoom's step with the worst share
};

// How whole a picture's horizon stays in the zoom's frames at least 40
// pixels wide, zoomed about (x, y): in each frame, the share of columns
// that show it on the frame's row where the horizon lands. Only the columns
// where the picture at full size shows its horizon count: the columns of a
// sphere standing in front of it, or of the faded edges, have none to lose.
Continuity HorizonThroughTheZoom(const PictureEntry& e, const Palette& palette, int x, int y) {
  Screen full;
  full.Draw(e, 0, 0);
  const int horizon = HorizonRow(full, palette, 0, e.width - 1, 0, e.height);
  std::vector<bool> shows(size_t(e.width));
  for (int column = 0; column < e.width; ++column)
    shows[size_t(column)] = HorizonShows(full, palette, column, horizon, 0, e.height);
  Continuity c;
  for (int step = 4; step <= 127; ++step) {
    const ZoomMap zoom(e.width, e.height, x, y, step);
    if (zoom.width < 40) continue;
    Screen frame;
    frame.Zoom(e, x, y, step);
    // The frame's horizon: its first row drawn from the horizon or below.
    int row = zoom.top;
    while (row + 1 < zoom.top + zoom.height && zoom.Row(row - zoom.top) < horizon) ++row;
    const int bottom = zoom.top + zoom.height;
    int counted = 0, shown = 0;
    for (int j = 0; j < zoom.width; ++j) {
      if (!shows[size_t(zoom.Column(j))]) continue;
      ++counted;
      shown += HorizonShows(frame, palette, zoom.left + j, row, zoom.top, bottom);
    }
    const double share = counted ? double(shown) / counted : 0;
    if (share < c.worst) c = {share, step};
  }
  return c;
}

// The horizon stays at least 80 % whole in every zoom frame at least 40
// pixels wide. A thin line would not: the zoom's small steps drop whole
// rows, and with them a horizon drawn two pixels thin, as the fixture's is.
TEST(PictureFileTest, TheHorizonStaysWholeThroughTheZoom) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  const Palette& palette = entries[0].palette;
  for (int slot : {1, 3}) {
    const Continuity c = HorizonThroughTheZoom(entries[slot], palette, kSlots[slot].x, kSlots[slot].y);
    std::printf("slot %d: the horizon at least %.0f %% whole (step %d)\n", slot + 1, 100 * c.worst, c.step);
    EXPECT_GE(c.worst, 0.8) << "slot " << slot + 1 << " at step " << c.step;
  }
  // Slot 2's size, its horizon a line two pixels thin on a dark ground.
  const auto extreme = [&](bool brightest) {
    int best = 0;
    for (int k = 1; k < 256; ++k)
      if ((Luminance(palette, uint8_t(k)) > Luminance(palette, uint8_t(best))) == brightest) best = k;
    return uint8_t(best);
  };
  PictureEntry thin{136, 68, palette, std::vector<uint8_t>(136 * 68, extreme(false))};
  std::fill_n(thin.pixels.begin() + 29 * 136, 2 * 136, extreme(true));
  const Continuity c = HorizonThroughTheZoom(thin, palette, kSlots[1].x, kSlots[1].y);
  EXPECT_LT(c.worst, 0.8);
}

// The zoomed pictures draw no line thinner than three pixels: the zoom's
// small steps would drop every other row or column of a thinner one and
// break it up, the horizon first. A thin line is two neighbouring rows (or
// columns) both brighter by six levels than those on either side of them,
// which lie on one ground (within four levels of each other), over a run of
// 12 pixels.
TEST(PictureFileTest, ZoomedPicturesDrawNoLineThinnerThanThreePixels) {
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  for (int slot : {1, 3}) {
    const PictureEntry& e = entries[slot];
    const auto lum = [&](int x, int y) { return Luminance(e, x, y); };
    // Along rows, then along columns: (a, b) is the pixel at position b of
    // line a.
    for (bool across : {true, false}) {
      const int lines = across ? e.height : e.width, length = across ? e.width : e.height;
      const auto at = [&](int line, int along) { return across ? lum(along, line) : lum(line, along); };
      for (int line = 1; line + 2 < lines; ++line) {
        int run = 0;
        for (int along = 0; along < length; ++along) {
          const int inner = std::min(at(line, along), at(line + 1, along));
          const int before = at(line - 1, along), after = at(line + 2, along);
          const bool onGround = std::abs(before - after) <= 40;  // not a bevel's lit side
          run = onGround && inner > std::max(before, after) + 60 ? run + 1 : 0;
          ASSERT_LT(run, 12) << "slot " << slot + 1 << ": a line two pixels thin at " << (across ? "rows " : "columns ")
                             << line << " and " << line + 1 << ", up to " << along;
        }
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
