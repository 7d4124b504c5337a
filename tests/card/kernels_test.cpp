// The mixer's 8-bit kernels: each one the host runs gives the sums of the
// portable one, bit for bit, at the edges of its groups and of memory. The
// output stage: rounding and saturation, worked by hand, in its wide part
// and in its tail.
#include <gtest/gtest.h>

#include <vector>

#include "machine/gf1/render_run.h"
#include "machine/gf1/voice.h"

namespace machine::gf1 {
namespace {

std::vector<uint8_t> PatternedMemory() {
  std::vector<uint8_t> memory(kMemoryBytes + kMemoryPadding, 0);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < kMemoryBytes; ++i) {
    x = x * 1103515245u + 12345u;
    memory[i] = uint8_t(x >> 16);
  }
  memory[kMemoryBytes] = memory[0];
  return memory;
}

TEST(MixKernels, EveryKernelTheHostRunsAddsWhatThePortableOneAdds) {
  const std::vector<uint8_t> memory = PatternedMemory();
  struct Case {
    uint32_t position;  // 20.9
    int32_t step;
    uint32_t frames;
  };
  const Case cases[] = {
      {0x1000 << 9, 1, 256},                // barely moving
      {(0x2000 << 9) | 0x1FF, 194, 7},      // fewer frames than a group
      {0x3000 << 9, 511, 9},                // one past a group of eight
      {0x4000 << 9, 512, 17},               // one past a group of sixteen
      {(0x5000 << 9) | 3, 1023, 255},
      {0x6000 << 9, int32_t(kWindowStep), 256},  // the fastest windowed step
      {(kMemoryBytes - 511) << 9, 1024, 256},    // up to the last address and its copy of byte 0
      {(kMemoryBytes - 1) << 9 | 0x100, 1, 1},
  };
  const Run8Kernel kernels[] = {Run8Kernel::kWindow8, Run8Kernel::kWindow16};
  for (const Case& c : cases) {
    std::vector<int32_t> wantLeft(kMaxRun + kRunPadding, 7), wantRight(kMaxRun + kRunPadding, -7);
    RenderRun8With(Run8Kernel::kLanes, memory.data(), c.position, c.step, c.frames, 23170, 9000, wantLeft.data(),
                   wantRight.data());
    for (Run8Kernel kernel : kernels) {
      if (!HostRuns(kernel)) continue;
      std::vector<int32_t> left(kMaxRun + kRunPadding, 7), right(kMaxRun + kRunPadding, -7);
      RenderRun8With(kernel, memory.data(), c.position, c.step, c.frames, 23170, 9000, left.data(), right.data());
      EXPECT_EQ(left, wantLeft) << "kernel " << int(kernel) << " step " << c.step << " frames " << c.frames;
      EXPECT_EQ(right, wantRight) << "kernel " << int(kernel) << " step " << c.step << " frames " << c.frames;
    }
  }
}

// Sums in 1/256 of a unit, rounded half up and held to 16 bits: each case at
// frames i and i + 10 of 19, so in the sixteen-frame part and in the tail.
TEST(MixKernels, TheOutputRoundsEachSumAndSaturatesAtSixteenBits) {
  struct Case {
    int32_t sum;
    int16_t left;   // with the block's constant of 256, one unit more
    int16_t right;  // with none
  };
  const Case cases[] = {
      {0, 1, 0},
      {127, 1, 0},
      {128, 2, 1},
      {-128, 1, 0},
      {-129, 0, -1},
      {8388352, 32767, 32767},      // 32,767.5 down to 32,767 (with the constant, held there)
      {8388480, 32767, 32767},      // 32,768 held at 32,767
      {-8388608, -32767, -32768},   // -32,767.5 down to -32,768
      {-8388737, -32768, -32768},   // -32,769 held at -32,768
      {2000000000, 32767, 32767},
  };
  constexpr uint32_t kFrames = 19;
  std::vector<int32_t> sums(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) sums[i] = cases[i % 10].sum;
  std::vector<int16_t> out(2 * kFrames + 2, 0x5555);
  RenderOutput(sums.data(), sums.data(), 256, 0, kFrames, out.data());
  for (uint32_t i = 0; i < kFrames; ++i) {
    EXPECT_EQ(out[2 * i], cases[i % 10].left) << "frame " << i << ", sum " << sums[i];
    EXPECT_EQ(out[2 * i + 1], cases[i % 10].right) << "frame " << i << ", sum " << sums[i];
  }
  EXPECT_EQ(out[2 * kFrames], 0x5555) << "nothing written past the last frame";
}

}  // namespace
}  // namespace machine::gf1
