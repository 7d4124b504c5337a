// Volume: the logarithmic level, ramps and pan, measured on the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "machine/gf1/gain_tables.h"
#include "tests/card/card_driver.h"

namespace cardtest {
namespace {

// A looped constant sample: the output is the voice's gain times 100 << 8.
void StartConstant(CardDriver& d, uint8_t voice, uint16_t volume, uint8_t pan) {
  // Seventeen bytes fill 0x8000 through 0x8010 inclusive, so the end address also reads 100 and
  // the level stays flat over the whole range.
  d.PokeBytes(0x8000, std::vector<int8_t>(17, 100));
  d.Start(voice, Voice{.start = 0x8000, .end = 0x8010, .current = 0x8000, .volume = volume, .pan = pan});
}

// Full level 4095 gives exactly 1, and 256 steps down roughly halve the gain. Zero needs its own
// case: the power alone would give about 0.000015, which scaled by 65,535 rounds to 1 and not to
// silence.
double LawGain(int volume12) { return volume12 == 0 ? 0.0 : std::pow(1.002709201, volume12 - 4095); }

// The tables the card looks its gains up in hold the laws rounded to the
// nearest of 65,535: every level and every pan position.
TEST(Volume, GainTablesHoldTheLawsRounded) {
  EXPECT_EQ(machine::gf1::VolumeGain(0), 0);
  for (int level = 1; level < 4096; ++level)
    ASSERT_EQ(machine::gf1::VolumeGain(uint16_t(level)), std::lround(65535.0 * LawGain(level))) << level;
  // The two squares add up to 1 at each position: pan 7 gives about 0.730 left and 0.683 right.
  for (int pan = 0; pan < 16; ++pan) {
    EXPECT_EQ(machine::gf1::PanGainLeft(uint8_t(pan)), std::lround(65535.0 * std::sqrt((15 - pan) / 15.0))) << pan;
    EXPECT_EQ(machine::gf1::PanGainRight(uint8_t(pan)), std::lround(65535.0 * std::sqrt(pan / 15.0))) << pan;
  }
}

TEST(Volume, LevelIsLogarithmicAndHolds) {
  for (uint16_t level : {0xFFF0, 0xDF80, 0xC300, 0x98D0, 0x4E20, 0x0000}) {
    CardDriver d;
    d.BringUp();
    StartConstant(d, 0, level, 0);
    d.WaitFrames(kRate14);  // a second
    // The law takes the upper 12 bits, so the low four are shifted out: 0xDF80 becomes 3576, 519
    // steps below full, for about 6,287.
    double expected = 25600.0 * LawGain(level >> 4);
    std::vector<int16_t> out = d.Channel(d.sink.FrameCount() - kRate14 / 2);
    // The fixed 1.5 covers rounding at quiet levels, where 0.2 percent is next to nothing; at full
    // level the relative part allows about 51 more.
    for (int16_t s : out) ASSERT_NEAR(s, expected, 1.5 + expected * 0.002) << std::hex << level;
    d.Select(0);
    EXPECT_EQ(d.ReadBack16(kVolume), level) << "the level set directly holds";
  }
}

TEST(Volume, RampRate63FromLoudToSilenceEndsWellInsideAMillisecond) {
  CardDriver d;
  d.BringUp();
  StartConstant(d, 0, 0xDF80, 0);
  d.Select(0);
  d.Write8(kRampRate, 63);
  d.WaitFrames(100);
  int16_t loud = d.sink.Left(d.sink.FrameCount() - 1);

  // Start is the lower bound and end the upper one even for a falling ramp; kDecreasing makes it
  // run from the end towards the start.
  d.Write16(kRampStart, 0x4E20);
  d.Write16(kRampEnd, 0xDF80);
  d.Write8(kVolumeControl, kDecreasing);
  size_t rampStart = d.sink.FrameCount();

  d.WaitFrames(10);  // readable while it runs: 63 steps a frame
  // 3576 - 630 = 2946, or 0xB82, which reads back as 0xB820.
  EXPECT_EQ(d.ReadBack16(kVolume), (0xDF8 - 10 * 63) << 4);
  EXPECT_EQ(d.ReadBack8(kVolumeControl) & 0x01, 0) << "still ramping";

  d.WaitFrames(34);  // 44 frames: one millisecond
  // The ramp stops at 0x4E00 although 0x4E20 was written: the low byte has no part in the bound.
  EXPECT_EQ(d.ReadBack16(kVolume), 0x4E00) << "held at the ramp start bound";
  EXPECT_EQ(d.ReadBack8(kVolumeControl) & 0x01, 0x01) << "the ramp reports stopped";

  std::vector<int16_t> out = d.Channel(rampStart);
  int16_t quiet = out.back();
  EXPECT_LT(std::abs(quiet) * 300, loud) << "about 55 dB down";
  // Walks back over the run of equal samples at the end, leaving the index of the first frame at
  // the final level.
  size_t silentFrom = out.size();
  while (silentFrom > 0 && out[silentFrom - 1] == quiet) --silentFrom;
  // From 0xDF8 to 0x4E0 is 2,328 steps, and at 63 a frame that takes 37 frames, the last step
  // being cut short at the bound.
  EXPECT_LE(silentFrom, 38u) << "37 frames of ramp, 0.84 ms";
  for (size_t i = 1; i < silentFrom; ++i) EXPECT_LT(out[i], out[i - 1]) << "falls every frame";
}

TEST(Volume, RampUpReachesTheEndBoundAndSlowRatesSpreadTheStep) {
  struct Case {
    uint8_t rate;
    int framesPerStep;  // frames for one 12-bit step
  };
  // The low six bits give the step size, 1 in each case here; every increment of the top two bits
  // makes the step eight times rarer.
  for (Case c : {Case{0x01, 1}, Case{0x41, 8}, Case{0x81, 64}, Case{0xC1, 512}}) {
    CardDriver d;
    d.BringUp();
    StartConstant(d, 0, 0xF000, 0);
    d.Select(0);
    d.Write8(kRampRate, c.rate);
    d.Write16(kRampStart, 0xF000);
    d.Write16(kRampEnd, 0xF100);
    d.Write8(kVolumeControl, 0);  // up
    d.WaitFrames(uint64_t(c.framesPerStep) * 10);
    EXPECT_EQ(d.ReadBack16(kVolume), 0xF0A0) << "ten steps, rate " << int(c.rate);
    // The last of those frames was made one step earlier, at 0xF09.
    EXPECT_NEAR(d.sink.Left(d.sink.FrameCount() - 1), 25600.0 * LawGain(0xF09), 1.5) << int(c.rate);
    // The bounds lie 16 steps apart, so twenty steps' worth of frames would overshoot to 0xF140
    // without the clamp.
    d.WaitFrames(uint64_t(c.framesPerStep) * 10);
    EXPECT_EQ(d.ReadBack16(kVolume), 0xF100) << "clamped at the end bound";
    EXPECT_EQ(d.ReadBack8(kVolumeControl) & 0x01, 0x01);
  }
}

TEST(Volume, PanIsConstantPowerWithTheEndsInOneChannel) {
  CardDriver reference;
  reference.BringUp();
  StartConstant(reference, 0, 0xFFF0, 0);
  reference.WaitFrames(100);
  double full = reference.sink.Left(reference.sink.FrameCount() - 1);

  // One above full, so that pan 0, which equals the reference, passes the strict comparison below.
  double previousLeft = full + 1;
  for (uint8_t pan = 0; pan < 16; ++pan) {
    CardDriver d;
    d.BringUp();
    StartConstant(d, 0, 0xFFF0, pan);
    d.WaitFrames(100);
    double left = d.sink.Left(d.sink.FrameCount() - 1);
    double right = d.sink.Right(d.sink.FrameCount() - 1);
    if (pan == 0) {
      EXPECT_EQ(right, 0);
    }
    if (pan == 15) {
      EXPECT_EQ(left, 0);
    }
    EXPECT_NEAR(std::hypot(left, right), full, full * 0.002) << "pan " << int(pan);
    EXPECT_LT(left, previousLeft);
    previousLeft = left;
  }
}

TEST(Volume, InvertedAndLoopingRampBoundsStayInside) {
  // A looping ramp between equal or inverted bounds moves on every frame and
  // never leaves the two bounds.
  for (uint8_t control : {uint8_t(kLoop), uint8_t(kLoop | kBidirectional), uint8_t(kLoop | kDecreasing),
                          uint8_t(kLoop | kBidirectional | kDecreasing)}) {
    CardDriver d;
    d.BringUp();
    StartConstant(d, 0, 0x9000, 0);
    d.Select(0);
    d.Write8(kRampRate, 0x3F);
    // Start is above end here, and the voice begins on the lower of the two. They are 256 steps
    // apart, about four frames at rate 63, so a second holds thousands of turns or wraps.
    d.Write8(kRampStart, 0xA0);
    d.Write8(kRampEnd, 0x90);
    d.Write8(kVolumeControl, control);
    d.WaitFrames(kRate14);
    EXPECT_EQ(d.card.FramesRendered(), d.sink.FrameCount());
    uint16_t level = d.ReadBack16(kVolume);
    EXPECT_GE(level, 0x9000) << int(control);
    EXPECT_LE(level, 0xA000) << int(control);
  }
}

}  // namespace
}  // namespace cardtest
