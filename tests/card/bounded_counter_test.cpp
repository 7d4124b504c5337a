// The count the wave position and the volume ramp share, on worked cases
// over a loop from 100 to 200.
#include <gtest/gtest.h>

#include <limits>

#include "machine/gf1/bounded_counter.h"

namespace machine::gf1 {
namespace {

constexpr CounterBounds kSpan{100, 100, 200};
constexpr auto kCarried = Overshoot::kCarried;
constexpr auto kSnapped = Overshoot::kSnapped;

TEST(BoundedCounter, AtTheBoundItStopsLoopsOrTurnsAsItsControlSaysCarryingOrSnapping) {
  struct Case {
    CounterBounds bounds;
    uint8_t control;
    uint32_t count, step;
    Overshoot policy;
    bool reached;
    uint32_t after;
    uint8_t controlAfter;
  };
  constexpr uint8_t kDown = kDecreasing, kPingPong = kLoop | kBidirectional;
  const Case cases[] = {
      // up from 190 by 30: 20 past the end
      {kSpan, 0, 190, 30, kCarried, true, 200, kStopped},
      {kSpan, 0, 190, 30, kSnapped, true, 200, kStopped},
      {kSpan, kLoop, 190, 30, kCarried, true, 120, kLoop},
      {kSpan, kLoop, 190, 30, kSnapped, true, 100, kLoop},
      {kSpan, kPingPong, 190, 30, kCarried, true, 180, kPingPong | kDown},
      {kSpan, kPingPong, 190, 30, kSnapped, true, 200, kPingPong | kDown},
      {kSpan, kLoop, 190, 330, kCarried, true, 120, kLoop},  // 320 past: three loops and 20
      {kSpan, kLoop, 100, 30, kCarried, false, 130, kLoop},
      // down from 110 by 30: 20 past the start
      {kSpan, kDown, 110, 30, kCarried, true, 100, kDown | kStopped},
      {kSpan, kLoop | kDown, 110, 30, kCarried, true, 180, kLoop | kDown},
      {kSpan, kLoop | kDown, 110, 30, kSnapped, true, 200, kLoop | kDown},
      {kSpan, kPingPong | kDown, 110, 30, kCarried, true, 120, kPingPong},
      {kSpan, kPingPong | kDown, 110, 30, kSnapped, true, 100, kPingPong},
      // reached going down at 150, standing at 100 (the ramp's start bound)
      {{150, 100, 200}, kDown, 190, 30, kSnapped, false, 160, kDown},
      {{150, 100, 200}, kDown, 190, 40, kSnapped, true, 100, kDown | kStopped},
      // an inverted loop: a carried count turns back from its start
      {{200, 200, 100}, kPingPong, 90, 30, kCarried, true, 200, kPingPong | kDown},
      {{200, 200, 100}, kPingPong, 90, 30, kSnapped, true, 100, kPingPong | kDown},
  };
  for (const Case& c : cases) {
    uint32_t count = c.count;
    uint8_t control = c.control;
    EXPECT_EQ(AdvanceCount(count, control, c.step, 1, c.bounds, c.policy), c.reached) << c.count << " by " << c.step;
    EXPECT_EQ(count, c.after) << c.count << " by " << c.step << " control " << int(c.control);
    EXPECT_EQ(control, c.controlAfter) << c.count << " by " << c.step << " control " << int(c.control);
  }
}

TEST(BoundedCounter, FramesToTheBoundAreAtLeastOne) {
  constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
  EXPECT_EQ(FramesToBound(190, 30, 0, kSpan), 1u);
  EXPECT_EQ(FramesToBound(100, 30, 0, kSpan), 4u);
  EXPECT_EQ(FramesToBound(200, 30, 0, kSpan), 1u) << "already there";
  EXPECT_EQ(FramesToBound(100, 0, 0, kSpan), kNever);
  EXPECT_EQ(FramesToBound(200, 30, kDecreasing, kSpan), 4u);
  EXPECT_EQ(FramesToBound(100, 30, kDecreasing, kSpan), 1u);
  EXPECT_EQ(FramesToBound(190, 40, kDecreasing, {150, 100, 200}), 1u);
  EXPECT_EQ(FramesToBound(191, 40, kDecreasing, {150, 100, 200}), 2u);
  // Within a limit: the bound's frames when it comes first, else the limit.
  EXPECT_EQ(FramesToBound(100, 30, 0, kSpan, 4), 4u) << "reached in the limit's last frame";
  EXPECT_EQ(FramesToBound(100, 30, 0, kSpan, 3), 3u);
  EXPECT_EQ(FramesToBound(100, 30, 0, kSpan, 5), 4u);
  EXPECT_EQ(FramesToBound(110, 30, 0, kSpan, 4), 3u) << "exactly three steps away";
  EXPECT_EQ(FramesToBound(100, 0, 0, kSpan, 256), 256u);
  EXPECT_EQ(FramesToBound(200, 30, 0, kSpan, 256), 1u) << "already there";
  EXPECT_EQ(FramesToBound(200, 30, kDecreasing, kSpan, 3), 3u);
  EXPECT_EQ(FramesToBound(0, 0xFFFFFFFFu, 0, {0, 0, 0xFFFFFFFFu}, 0xFFFFFFFFu), 1u) << "no overflow at the widest";
}

}  // namespace
}  // namespace machine::gf1
