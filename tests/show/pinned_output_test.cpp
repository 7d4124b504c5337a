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

// Taken from the show with its current song and pictures, on the runtime
// that starts up and measures a file with the same DOS calls on every PC.
// The single frames: the first picture after its fade, the middle of the first zoom,
// the second scene's picture and the middle of its zoom, the logo at the end.
constexpr size_t kSoundFrames = 1663620;
constexpr uint64_t kSoundHash = 0x0e7bcb9c263a04c3ull;
constexpr uint64_t kFrameCount = 2644;
constexpr uint64_t kAllFramesHash = 0x05a4a78580ca4378ull;
const std::pair<uint64_t, uint64_t> kPinnedFrames[] = {{500, 0x5d8aca9418b62558ull},
                                                       {666, 0x36b8ef18fa136d8cull},
                                                       {1400, 0x944f84b819f8d09bull},
                                                       {1663, 0xdcb0f76333abe430ull},
                                                       {1900, 0x3805e8e3f016ef16ull}};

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
