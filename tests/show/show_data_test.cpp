// The show with its own generated files, brontile.mod and brontile.dat,
// played by the real player on the assembled PC: the song brings the show
// through its four synchronisation points on its first pass, the screen
// never stands still for long, and the card's output does not clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/runtime.h"
#include "show/show.h"
#include "tests/show/show_on_data.h"

namespace {

struct Wait {
  int step, order, row;
};

TEST(ShowData, SongTakesTheShowThroughItsPositionsInOrderWithoutClipping) {
  show_test::ShowOnData show;
  machine::StandardPc& pc = show.pc;
  machine::CollectingSink& sink = show.sink;
  std::vector<Wait> waits;
  std::vector<int> steps;
  machine::Clocks end = 0;
  pc.machine.SetMarkListener([&](machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    steps.push_back(what - kMarkShowStep);
    if (a != 0xFFFF) waits.push_back({what - kMarkShowStep, a, b});
    end = now;
  });
  // The longest run of retraces that show the same image, from power-on
  // until the last zoom has finished: the final picture, the credits, then
  // holds while the chorus plays out.
  uint64_t previous = 0, same = 0, longestStill = 0;
  pc.vga.SetFrameListener([&](uint64_t, const machine::Frame& frame) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t byte : frame.rgb) h = (h ^ byte) * 0x100000001b3ull;
    same = h == previous ? same + 1 : 1;
    previous = h;
    if (steps.size() < 18) longestStill = std::max(longestStill, same);
  });
  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  pc.card.RunUntil(pc.machine.Now());

  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(steps.size(), 19u);
  ASSERT_EQ(waits.size(), 4u);
  const Wait expected[] = {{8, 2, 0}, {10, 4, 0}, {17, 6, 0}, {19, 7, 63}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(waits[i].step, expected[i].step);
    EXPECT_EQ(waits[i].order, expected[i].order);
    EXPECT_EQ(waits[i].row, expected[i].row);
  }
  // Each point was met on the song's first pass: order 7 comes well within
  // 40 s, where a missed point would have cost a whole round of the song.
  EXPECT_LT(end, machine::FromMilliseconds(40000));
  // The song reaches each point a few seconds after the fade or zoom before
  // it: no picture (nor the black before a fade) stays still for more than
  // 6 s of the 70 Hz retraces.
  std::printf("longest still: %.2f s\n", longestStill / 70.0);
  EXPECT_LE(longestStill, 6u * 70);
  EXPECT_GT(longestStill, 70u) << "the frame listener saw no holds at all";

  // No sample sits at full scale for more than a few frames in a row.
  size_t run = 0, longest = 0;
  for (size_t i = 0; i + 1 < sink.samples.size(); i += 2) {
    bool clipped = std::abs(int(sink.samples[i])) >= 32767 || std::abs(int(sink.samples[i + 1])) >= 32767;
    run = clipped ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LE(longest, 3u);
  EXPECT_GT(sink.FrameCount(), 44100u * 25);
}

}  // namespace
