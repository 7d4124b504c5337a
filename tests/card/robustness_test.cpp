// Any value in any register, in any order: the card stays inside its memory,
// keeps time and keeps producing output. Run it under -DBRONTILE_ASAN=ON to
// have every access checked.
#include <gtest/gtest.h>

#include <random>

#include "tests/card/card_driver.h"

namespace cardtest {
namespace {

// After any abuse, the card still plays a clean set-up correctly.
void ExpectStillPlays(CardDriver& d) {
  // The reset and the stopping of every voice in here silence whatever the caller left running;
  // only voice 0 is started again.
  d.BringUp();
  d.PokeBytes(0x8000, std::vector<int8_t>(17, 100));
  d.Start(0, Voice{.start = 0x8000, .end = 0x8010, .current = 0x8000, .pan = 0});
  size_t first = d.sink.FrameCount();
  // Waits by the clock because earlier traffic may have changed the frame rate, which WaitFrames
  // does not allow for. At 14 voices this gives about 441 frames.
  d.WaitUntil(d.now + machine::kPitHz / 100);
  std::vector<int16_t> out = d.Channel(first + 1);
  ASSERT_GT(out.size(), 400u);
  // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next run.
  for (int16_t s : out) ASSERT_NEAR(s, 25600, 10);
}

TEST(Robustness, RandomPortTrafficNeverBreaksTheCard) {
  // The fixed seed makes a failing run repeatable. The runs share one generator, so adding or
  // removing a draw changes all traffic after it.
  std::mt19937 random(20261222);
  const uint16_t offsets[] = {kMixControl,     kIrqStatus, 0x008,     0x00B,       0x00F, kVoiceSelect,
                              kRegisterSelect, kData16,    kDataHigh, kMemoryData, 0x10F};
  for (int run = 0; run < 200; ++run) {
    CardDriver d;
    d.BringUp();
    for (int access = 0; access < 5000; ++access) {
      // Separate bits of this one draw choose the port, width and direction; values to write are
      // drawn afresh.
      uint32_t r = random();
      uint16_t offset = offsets[r % std::size(offsets)];
      if (offset == kRegisterSelect && (r & 0x100)) {
        // Mostly registers that exist: voice registers, their reads, the globals.
        const uint8_t bases[] = {kVoiceControl, kReadSelect, 0x40, uint8_t(r >> 24)};
        d.Out8(kRegisterSelect, uint8_t(bases[(r >> 16) % 4] + ((r >> 20) & 0x0F)));
      } else if ((r >> 9) % 4 == 0) {
        if ((r >> 12) & 1) {
          d.In16(offset);
        } else {
          d.Out16(offset, uint16_t(random()));
        }
      } else if ((r >> 11) & 1) {
        d.In8(offset);
      } else {
        d.Out8(offset, uint8_t(random()));
      }
      // About one access in 97 is followed by a jump of up to 19,999 clocks, some 740 frames at 14
      // voices, so voices also run long stretches between accesses.
      if (r % 97 == 0) d.WaitUntil(d.now + random() % 20000);
    }
    machine::Clocks from = d.now;
    uint64_t framesFrom = d.card.FramesRendered();
    d.WaitUntil(from + machine::kPitHz);
    uint64_t made = d.card.FramesRendered() - framesFrom;
    // The traffic may leave any voice count from 14 to 32, so a second holds between 617400 / 32 =
    // 19,293.75 and 44,100 frames; the bounds allow for where the window's edges fall.
    EXPECT_GE(made, 19293u) << "run " << run;
    EXPECT_LE(made, 44101u) << "run " << run;
    EXPECT_EQ(d.sink.FrameCount(), d.card.FramesRendered());
    ExpectStillPlays(d);
  }
}

TEST(Robustness, BadVoiceSetupsKeepPlayingInsideMemory) {
  struct Case {
    const char* what;
    Voice voice;
  };
  // Fields not named keep Voice's defaults, a forward loop at one sample a frame. A frequency of
  // 0xFFFF steps almost 64 samples a frame, over four times the 15-sample loops at the top of
  // memory.
  const Case cases[] = {
      {"loop start beyond end", {.start = 0x9000, .end = 0x8000, .current = 0x8800, .frequency = 0x7FFF}},
      {"bidirectional, start beyond end",
       {.start = 0x9000, .end = 0x8000, .current = 0x8800, .mode = kLoop | kBidirectional}},
      {"backward loop, empty", {.start = 0x8000, .end = 0x8000, .current = 0x8000, .mode = kLoop | kDecreasing}},
      {"backward from address 0",
       {.start = 0, .end = 0x100, .current = 0, .frequency = 0xFFFF, .mode = kLoop | kDecreasing}},
      {"past the end of memory", {.start = 0xFFFF0, .end = 0xFFFFF, .current = 0xFFFFF, .frequency = 0xFFFF}},
      {"current beyond end", {.start = 0x100, .end = 0x200, .current = 0xFFFFF, .frequency = 0x0800}},
      {"frequency 0", {.start = 0x100, .end = 0x200, .current = 0x100, .frequency = 0}},
      {"16-bit at the top",
       {.start = 0xFFFF0, .end = 0xFFFFF, .current = 0xFFFFE, .frequency = 0xFFFF, .mode = kLoop | kSixteenBit}},
  };
  for (const Case& c : cases) {
    CardDriver d;
    d.BringUp();
    for (uint8_t v = 0; v < 14; ++v) d.Start(v, c.voice);
    d.WaitFrames(kRate14);
    // The count from power-on holds because BringUp leaves 14 voices active and nothing here
    // changes that.
    EXPECT_EQ(d.card.FramesRendered(), FramesBefore(d.now)) << c.what;
    d.Select(0);
    uint32_t location = d.ReadLocation();
    EXPECT_LT(location, 1u << 29) << c.what;
    if (c.voice.frequency == 0) {
      // With no step the cursor must stay put: 0x100 << 9 = 0x20000 after a whole second.
      EXPECT_EQ(location, c.voice.current << 9) << c.what;
    }
    ExpectStillPlays(d);
  }
}

}  // namespace
}  // namespace cardtest
