// The show's headless output, pinned: the card's sound and the frames the
// monitor shows, hashed as they were when the pin was taken. Work that is
// meant to change nothing a user can see or hear (speed, the run model)
// must leave these hashes as they are; a change to the show's data or its
// sound updates them on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "platform/runtime.h"
#include "show/show.h"
#include "tests/show/show_on_data.h"

namespace {

using show_test::Fnv1a;

// Taken from the show with its current song and pictures; the speed and
// run-model work kept the values pinned before it. The sound moved once
// since: the runtime's own start-up and its three seeks for a file's size
// program the timer 24 clocks later, so the card's writes fall elsewhere
// inside their samples (the rows, the ticks and the frames stayed as they
// were). The single frames: the first picture after its fade, the middle of
// the first zoom, the second scene's picture and zoom, the logo at the end.
constexpr size_t kSoundFrames = 1236377;
constexpr uint64_t kSoundHash = 0x0ace3d177b6d783eull;
constexpr uint64_t kFrameCount = 1965;
constexpr uint64_t kAllFramesHash = 0x3ce3bcc2d5041077ull;
const std::pair<uint64_t, uint64_t> kPinnedFrames[] = {{500, 0x23990510fec4c280ull},
                                                       {685, 0x3016175a03280604ull},
                                                       {1400, 0xac0f7e9628eb8499ull},
                                                       {1591, 0xaa450b60d574253aull},
                                                       {1900, 0x0b009218a8141331ull}};

TEST(PinnedOutput, ShowSoundAndFramesAreAsPinned) {
  show_test::ShowOnData show;
  machine::StandardPc& pc = show.pc;
  machine::CollectingSink& sink = show.sink;
  uint64_t allFrames = 0xcbf29ce484222325ull, frameCount = 0;
  std::map<uint64_t, uint64_t> pinned;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
    uint64_t h = Fnv1a(frame.rgb.data(), frame.rgb.size());
    allFrames = Fnv1a(&h, sizeof h, allFrames);
    ++frameCount;
    for (const auto& [r, expected] : kPinnedFrames)
      if (n == r) pinned[n] = h;
  });
  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  pc.card.RunUntil(pc.machine.Now());
  ASSERT_EQ(result.exitCode, 0);

  EXPECT_EQ(sink.FrameCount(), kSoundFrames);
  EXPECT_EQ(Fnv1a(sink.samples.data(), sink.samples.size() * sizeof(int16_t)), kSoundHash);
  EXPECT_EQ(frameCount, kFrameCount);
  EXPECT_EQ(allFrames, kAllFramesHash);
  for (const auto& [n, h] : kPinnedFrames) EXPECT_EQ(pinned[n], h) << "retrace " << n;
}

}  // namespace
