// DrawPicture and ZoomPicture, checked pixel by pixel in the video window.
#include <gtest/gtest.h>

#include "picture_machine.h"
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "platform/hw/vga.h"

namespace vga = platform::vga;

namespace pictures_test {
namespace {

using pictures::DrawPicture;
using pictures::ZoomPicture;

constexpr uint8_t kBackground = 0xFE;  // never a picture colour here
constexpr uint8_t kOutside = 0xEE;     // the bytes after a picture's pixels

// Picture colours below 0xE0 that tell rows and columns apart.
uint8_t Pattern(uint16_t c, uint16_t r) { return uint8_t((r * 37 + c * 11 + (c >> 4) * 3) % 0xE0); }

struct Rect {
  int left = 1000, top = 1000, right = -1, bottom = -1;  // inclusive
  bool operator==(const Rect&) const = default;
};

// Where the screen no longer shows the background.
Rect DrawnArea(PictureMachine& m) {
  Rect r;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (m.Screen(uint16_t(y * 320 + x)) != kBackground) {
        r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
      }
  return r;
}

int CountColour(PictureMachine& m, uint8_t colour) {
  int n = 0;
  for (uint32_t i = 0; i < 0x10000; ++i) n += m.Screen(uint16_t(i)) == colour;
  return n;
}

TEST(DrawPicture, CopiesRowsAtTheCornerAndRunsOnPastTheScreenEdge) {
  PictureMachine m;
  m.FillScreen(kBackground);
  m.Run([] {
    PlacePicture(1, 40, 3, Pattern);
    DrawPicture(1, 300, 10);
  });
  for (uint16_t r = 0; r < 3; ++r)
    for (uint16_t c = 0; c < 40; ++c)
      ASSERT_EQ(m.Screen(uint16_t((10 + r) * 320 + 300 + c)), Pattern(c, r)) << c << "," << r;
  // Columns 20..39 land at columns 0..19 of the next screen row.
  EXPECT_EQ(m.Screen(11 * 320 + 0), Pattern(20, 0));
  EXPECT_EQ(m.Screen(10 * 320 + 299), kBackground);
  EXPECT_EQ(m.Screen(13 * 320 + 20), kBackground);
}

TEST(DrawPicture, TwoHundredFiftySixRowsWrapPastTheWindowsEnd) {
  PictureMachine m;
  m.FillScreen(kBackground);
  m.Run([] {
    PlacePicture(2, 2, 256, Pattern);
    DrawPicture(2, 5, 0);
  });
  for (uint16_t r = 0; r < 256; ++r) {
    const uint16_t at = uint16_t(r * 320 + 5);  // rows from 205 on wrap to the top
    ASSERT_EQ(m.Screen(at), Pattern(0, r)) << r;
    ASSERT_EQ(m.Screen(uint16_t(at + 1)), Pattern(1, r)) << r;
  }
  EXPECT_EQ(CountColour(m, kBackground), 0x10000 - 512);
}

TEST(DrawPicture, HeightsOutside1To256AreFatalAndWidthZeroDrawsNothing) {
  struct Case {
    uint16_t width, height;
    int code;
  };
  for (const Case& c : {Case{0, 5, 0}, Case{3, 0, 201}, Case{1, 257, 201}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    PictureMachine m;
    m.FillScreen(kBackground);
    machine::ProgramResult r = m.Run([&] {
      PlacePicture(4, c.width, c.height, Pattern);
      DrawPicture(4, 10, 10);
    });
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(CountColour(m, kBackground), 0x10000);
  }
}

TEST(ZoomPicture, WorkedExampleHalfSizeAroundTheCentre) {
  PictureMachine m;
  m.FillScreen(kBackground);
  m.Run([] {
    PlacePicture(2, 100, 60, Pattern);
    ZoomPicture(2, 165, 140, 64);
  });
  EXPECT_EQ(DrawnArea(m), (Rect{140, 125, 189, 154}));
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 50; ++j)
      ASSERT_EQ(m.Screen(uint16_t((125 + i) * 320 + 140 + j)), Pattern(uint16_t(2 * j), uint16_t(2 * i)))
          << j << "," << i;
}

TEST(ZoomPicture, StepOneHundredTwentyEightIsTheFullPicture) {
  struct Size {
    uint16_t w, h;
  };
  for (Size s : {Size{3, 2}, Size{4, 3}, Size{101, 57}, Size{313, 122}, Size{320, 200}}) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
    PictureMachine m;
    m.FillScreen(kBackground);
    const int cx = 160, cy = 100;
    m.Run([&] {
      PlacePicture(1, s.w, s.h, Pattern);
      ZoomPicture(1, uint16_t(cx), uint16_t(cy), 128);
    });
    const int left = cx - (s.w + 1) / 2, top = cy - (s.h + 1) / 2;
    EXPECT_EQ(DrawnArea(m), (Rect{left, top, left + s.w - 1, top + s.h - 1}));
    for (uint16_t r = 0; r < s.h; ++r)
      for (uint16_t c = 0; c < s.w; ++c)
        ASSERT_EQ(m.Screen(uint16_t((top + r) * 320 + left + c)), Pattern(c, r)) << c << "," << r;
  }
}

TEST(ZoomPicture, SizesAndCornersOfAFullScreenPicture) {
  struct Case {
    uint16_t step;
    Rect area;
  };
  // 318 x 198 with the corner 159 left of and 99 above the centre; 10 x 6 at step 4.
  for (Case c : {Case{127, {1, 1, 318, 198}}, Case{4, {155, 97, 164, 102}}}) {
    SCOPED_TRACE(c.step);
    PictureMachine m;
    m.FillScreen(kBackground);
    m.Run([&] {
      PlacePicture(1, 320, 200, Pattern);
      ZoomPicture(1, 160, 100, c.step);
    });
    EXPECT_EQ(DrawnArea(m), c.area);
  }
}

TEST(ZoomPicture, AGrowingZoomCoversEachEarlierStep) {
  struct Size {
    uint16_t w, h;
  };
  constexpr uint8_t kPicture = 1, kEarlier = 2;
  for (Size s : {Size{313, 122}, Size{303, 122}, Size{101, 57}, Size{16, 16}, Size{17, 33}, Size{255, 99}}) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
    PictureMachine m;
    m.FillScreen(kBackground);
    m.Run([&] { PlacePicture(2, s.w, s.h, [](uint16_t, uint16_t) { return kPicture; }); });
    Rect previous;
    for (uint16_t step = 4; step <= 127; ++step) {
      // Mark what the earlier steps drew: this step must paint over all of it.
      for (uint32_t i = 0; i < 0x10000; ++i) {
        uint8_t& pixel = m.Machine().Memory().data()[machine::RealModeMemory::Linear(vga::kGraphicsSegment, 0) + i];
        if (pixel == kPicture) pixel = kEarlier;
      }
      m.Run([&] { ZoomPicture(2, 165, 100, step); });
      ASSERT_EQ(CountColour(m, kEarlier), 0) << "remnants at step " << step;
      const Rect area = DrawnArea(m);
      EXPECT_EQ(CountColour(m, kPicture), (area.right - area.left + 1) * (area.bottom - area.top + 1)) << step;
      if (step > 4) {
        EXPECT_LE(area.left, previous.left) << step;
        EXPECT_LE(area.top, previous.top) << step;
        EXPECT_GE(area.right, previous.right) << step;
        EXPECT_GE(area.bottom, previous.bottom) << step;
      }
      previous = area;
    }
  }
}

// For some odd widths the last column takes source column w: the next row's
// first pixel, or on the last row the byte after the picture, which is never
// read; the last row's last pixel is drawn there instead.
TEST(ZoomPicture, NeverReadsPastThePixels) {
  PictureMachine m;
  m.FillScreen(kBackground);
  m.Run([] {
    PlacePicture(1, 101, 20, Pattern);
    ZoomPicture(1, 160, 100, 127);
  });
  // zw = 100, zh = 20: destination row i takes source row i.
  const int left = 160 - 50, top = 100 - 10;
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(m.Screen(uint16_t((top + i) * 320 + left + 99)), Pattern(0, uint16_t(i + 1))) << i;
  EXPECT_EQ(m.Screen(uint16_t((top + 19) * 320 + left + 99)), Pattern(100, 19));
  EXPECT_EQ(CountColour(m, kOutside), 0);
}

TEST(ZoomPicture, AOneRowPictureShowsItsRow) {
  for (uint16_t step : {64, 100, 127}) {
    SCOPED_TRACE(step);
    PictureMachine m;
    m.FillScreen(kBackground);
    m.Run([&] {
      PlacePicture(1, 40, 1, Pattern);
      ZoomPicture(1, 100, 50, step);
    });
    EXPECT_EQ(CountColour(m, kOutside), 0);
    const uint16_t zw = uint16_t((step * 40 + 64) >> 7);
    const int left = 100 - (zw + 1) / 2;
    EXPECT_EQ(DrawnArea(m), (Rect{left, 49, left + zw - 1, 49}));
    EXPECT_EQ(m.Screen(uint16_t(49 * 320 + left)), Pattern(0, 0));
  }
}

TEST(ZoomPicture, AZeroZoomedSizeIsADivisionByZeroBeforeAnyPixel) {
  struct Case {
    uint16_t w, h, step;
  };
  // zh = 0; zw = 0; an unloaded slot; and one step short of a one-row picture's first row.
  for (Case c : {Case{100, 10, 6}, Case{1, 100, 32}, Case{0, 0, 128}, Case{40, 1, 63}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.step);
    PictureMachine m;
    m.FillScreen(kBackground);
    machine::ProgramResult r = m.Run([&] {
      if (c.w != 0) PlacePicture(1, c.w, c.h, Pattern);
      ZoomPicture(1, 160, 100, c.step);
    });
    EXPECT_EQ(r.exitCode, 200);
    EXPECT_NE(m.Console().find("Runtime error 200 at 0003:"), std::string::npos);
    EXPECT_EQ(CountColour(m, kBackground), 0x10000);
  }
}

}  // namespace
}  // namespace pictures_test
