// The pictures the show holds, as the headless run's frames show them: how
// bright they are, where the final screen's weight lies and whether it has
// holes, whether the name reads as one word, and whether the credits read
// as credits (tesseract, as a reader who knows nothing of the show).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/data/show_run.h"

namespace datacheck {
namespace {

// The pictures held for more than half a second, black and text left out:
// the landscape, the spheres over it, the fractal, the final screen.
std::vector<const machine::Frame*> HeldPictures(const ShowRun& run) {
  std::vector<const machine::Frame*> pictures;
  for (const auto& [retrace, frame] : run.held) {
    const bool blank = frame.width != 320 || std::all_of(frame.rgb.begin(), frame.rgb.end(), [](uint8_t v) { return v == 0; });
    if (!blank) pictures.push_back(&frame);
  }
  return pictures;
}

double MeanLuma(const machine::Frame& f) {
  double sum = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) sum += Luma(f.Pixel(x, y));
  return sum / (f.width * f.height);
}

// Black as the eye takes it: no component above a DAC level of 3.
bool Dark(const machine::Frame& f, int x, int y) {
  const uint8_t* p = f.Pixel(x, y);
  return std::max({p[0], p[1], p[2]}) <= 12;
}

TEST(ShowScreen, EveryHeldPictureIsBright) {
  const std::vector<const machine::Frame*> pictures = HeldPictures(TheShow());
  ASSERT_EQ(pictures.size(), 4u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const double mean = MeanLuma(*pictures[i]);
    std::printf("held picture %zu: mean luminance %.1f of 255 over the whole screen\n", i + 1, mean);
    EXPECT_GE(mean, 40.0) << "held picture " << i + 1;
  }
}

// The final screen's weight, its luminance's centre, lies within 10 pixels
// of the screen's centre both ways, and the group of pictures it shows has
// no black hole in it: no black rectangle of 61 x 41 pixels or more inside
// the box of its lit pixels.
TEST(ShowScreen, TheFinalScreenIsCentredAndWhole) {
  const std::vector<const machine::Frame*> pictures = HeldPictures(TheShow());
  ASSERT_EQ(pictures.size(), 4u);
  const machine::Frame& f = *pictures.back();
  double sum = 0, sumX = 0, sumY = 0;
  int minX = f.width, maxX = -1, minY = f.height, maxY = -1;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const double l = Luma(f.Pixel(x, y));
      sum += l, sumX += l * (x + 0.5), sumY += l * (y + 0.5);
      if (Dark(f, x, y)) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  ASSERT_GT(sum, 0);
  std::printf("final screen: weight at (%.1f, %.1f), lit columns %d..%d, rows %d..%d\n", sumX / sum, sumY / sum, minX,
              maxX, minY, maxY);
  EXPECT_NEAR(sumX / sum, f.width / 2.0, 10.0);
  EXPECT_NEAR(sumY / sum, f.height / 2.0, 10.0);
  // Dark pixels summed over every rectangle from the box's corner: a
  // rectangle is all dark when its sum is its area.
  const int w = maxX - minX + 1, h = maxY - minY + 1;
  std::vector<int> dark(size_t(w + 1) * (h + 1), 0);
  const auto at = [&](int x, int y) -> int& { return dark[size_t(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x + 1, y + 1) = Dark(f, minX + x, minY + y) + at(x, y + 1) + at(x + 1, y) - at(x, y);
  constexpr int kHoleWidth = 61, kHoleHeight = 41;
  int holes = 0;
  for (int y = 0; y + kHoleHeight <= h; ++y)
    for (int x = 0; x + kHoleWidth <= w; ++x)
      holes += at(x + kHoleWidth, y + kHoleHeight) - at(x, y + kHoleHeight) - at(x + kHoleWidth, y) + at(x, y) ==
               kHoleWidth * kHoleHeight;
  EXPECT_EQ(holes, 0) << "places where a black 61 x 41 rectangle lies inside the final group";
}

// The name reads as one word: where the final screen differs from the
// fractal under it, the logo's letters and their outlines, the columns
// that hold them make one run, with no gap wider than a pixel (a space
// between two parts of the name, or the sun shining through one, would
// leave a wider one).
TEST(ShowScreen, TheNameReadsAsOneWord) {
  const std::vector<const machine::Frame*> pictures = HeldPictures(TheShow());
  ASSERT_EQ(pictures.size(), 4u);
  const machine::Frame& fractal = *pictures[2];
  const machine::Frame& final = *pictures[3];
  const auto ink = [&](int x, int y) {
    const uint8_t *a = fractal.Pixel(x, y), *b = final.Pixel(x, y);
    return std::abs(a[0] - b[0]) > 24 || std::abs(a[1] - b[1]) > 24 || std::abs(a[2] - b[2]) > 24;
  };
  std::vector<int> columns;
  for (int x = 0; x < final.width; ++x)
    for (int y = 0; y < final.height; ++y)
      if (ink(x, y)) {
        columns.push_back(x);
        break;
      }
  ASSERT_GT(columns.size(), 60u) << "the final screen shows no name over the fractal";
  int runs = 1;
  for (size_t i = 1; i < columns.size(); ++i) runs += columns[i] - columns[i - 1] > 2;
  std::printf("the name: columns %d..%d, %d run(s) of letters\n", columns.front(), columns.back(), runs);
  EXPECT_EQ(runs, 1);
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The credits read as credits: tesseract, given the final screen as a
// monitor shows it (4:3, four times over), its bright strokes black on
// white, reads a line that names who made the music and one that names who
// made the pictures.
TEST(ShowScreen, TheCreditsReadAsCredits) {
  if (!Installed("tesseract")) GTEST_SKIP() << "needs tesseract";
  const std::vector<const machine::Frame*> pictures = HeldPictures(TheShow());
  ASSERT_EQ(pictures.size(), 4u);
  const machine::Frame& f = *pictures.back();
  const int width = f.width * 4, height = f.height * 24 / 5;
  const std::string image =
      (std::filesystem::temp_directory_path() / ("brontile_credits_" + std::to_string(::getpid()) + ".pgm")).string();
  {
    std::ofstream out(image, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.put(Luma(f.Pixel(x * f.width / width, y * f.height / height)) > 200 ? 0 : char(255));
  }
  std::string text;
  if (FILE* pipe = ::popen(("tesseract '" + image + "' stdout --psm 11 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  std::filesystem::remove(image);
  std::printf("tesseract reads:\n%s", text.c_str());
  EXPECT_TRUE(std::regex_search(text, std::regex(R"((^|\n)MUSIC BY [A-Z]{3,}\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"((^|\n)(ART|PICTURES|GRAPHICS) BY [A-Z]{3,}\n)"))) << text;
}

}  // namespace
}  // namespace datacheck
