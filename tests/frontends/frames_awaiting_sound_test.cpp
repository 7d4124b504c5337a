// The pictures waiting for their sound, as the window and the page take them.
#include <gtest/gtest.h>

#include "frontends/common/frames_awaiting_sound.h"
#include "machine/vga/retrace_timing.h"

namespace {

using machine::IndexedFrame;
using machine::RetraceTiming;
using Waiting = frontend::FramesAwaitingSound<IndexedFrame>;

IndexedFrame Picture(uint8_t colour) { return IndexedFrame{1, 1, {colour}}; }

// A retrace's picture is what the monitor shows from its start to the
// next: due once the sound heard reaches the start, never before.
TEST(FramesAwaitingSound, TheNewestRetraceStartedByTheMomentHeardIsDue) {
  Waiting frames;
  for (uint8_t n = 0; n < 3; ++n) frames.Add(n, Picture(n));
  EXPECT_FALSE(frames.TakeDue(RetraceTiming::RetraceStart(0) - 1));
  auto due = frames.TakeDue(RetraceTiming::RetraceStart(2) - 1);
  ASSERT_TRUE(due);
  EXPECT_EQ(due->number, 1u);
  EXPECT_EQ(due->time, RetraceTiming::RetraceStart(1));
  EXPECT_FALSE(frames.TakeDue(RetraceTiming::RetraceStart(2) - 1));
  due = frames.TakeDue(RetraceTiming::RetraceStart(2));
  ASSERT_TRUE(due);
  EXPECT_EQ(due->number, 2u);
}

// A repeat shares the picture before it, taken or waiting, so that a host
// can tell a change from the pointer, and sleeps until the next change.
TEST(FramesAwaitingSound, RepeatsShareTheirPictureAndTheNextChangeSkipsThem) {
  Waiting frames;
  frames.Add(3, Picture(7));
  frames.Add(4, Picture(7));
  frames.Add(5, Picture(9));
  EXPECT_EQ(frames.NextChange(), RetraceTiming::RetraceStart(3));
  auto shown = frames.TakeDue(RetraceTiming::RetraceStart(4));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->number, 4u);
  EXPECT_EQ(frames.NextChange(), RetraceTiming::RetraceStart(5));
  auto changed = frames.TakeDue(RetraceTiming::RetraceStart(5));
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->picture, shown->picture);
  EXPECT_EQ(*changed->picture, Picture(9));
  // The taken picture again: shared with it, no change waits.
  frames.Add(6, Picture(9));
  EXPECT_FALSE(frames.NextChange());
  EXPECT_EQ(frames.TakeDue(RetraceTiming::RetraceStart(6))->picture, changed->picture);
  // One asked to be a picture of its own counts as a change however it looks.
  frames.Add(7, Picture(9), true);
  EXPECT_EQ(frames.NextChange(), RetraceTiming::RetraceStart(7));
  frames.Clear();
  EXPECT_FALSE(frames.NextChange());
  EXPECT_FALSE(frames.TakeDue(RetraceTiming::RetraceStart(7)));
}

}  // namespace
