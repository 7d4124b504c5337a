// Voices: pitch, end and loop behaviour, interpolation and live locations.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/card/card_driver.h"

namespace cardtest {
namespace {

std::vector<int8_t> SineCycle(int length, int amplitude) {
  std::vector<int8_t> bytes;
  for (int i = 0; i < length; ++i) bytes.push_back(int8_t(std::lround(amplitude * std::sin(2 * M_PI * i / length))));
  return bytes;
}

// Sample rate of a looped single cycle of `cycleLength` samples, from the
// times of the first and last rising zero crossings of the output.
double MeasuredSampleRate(const std::vector<int16_t>& out, int cycleLength) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i - 1] < 0 && out[i] >= 0) {
      double at = double(i - 1) + double(-out[i - 1]) / double(out[i] - out[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  double framesPerCycle = (last - first) / (crossings - 1);
  return double(kRate14) / framesPerCycle * cycleLength;
}

TEST(Voice, LoopedCyclePlaysAtFrequencyControlRate) {
  struct Case {
    uint16_t frequency;
    double sampleRate;
  };
  // 194 is the player's value for period 428; 0x0400 is one sample a frame.
  for (Case c : {Case{194, 8355.0}, Case{0x0400, 44100.0}, Case{771, 33161.1}, Case{92, 3962.1}}) {
    CardDriver d;
    d.BringUp();
    d.PokeBytes(0x2000, SineCycle(32, 100));
    d.Poke(0x2000 + 32, 0);  // the copy of the first byte behind the loop
    d.Start(0, Voice{.start = 0x2000, .end = 0x2000 + 32, .current = 0x2000, .frequency = c.frequency});
    size_t first = d.sink.FrameCount();
    d.WaitFrames(4 * kRate14);
    double measured = MeasuredSampleRate(d.Channel(first), 32);
    EXPECT_NEAR(measured, c.sampleRate, c.sampleRate * 0.002) << "frequency " << c.frequency;
  }
}

TEST(Voice, OneShotStopsAtEndAndKeepsSoundingItsLastSample) {
  CardDriver d;
  d.BringUp();
  std::vector<int8_t> bytes(100, 40);
  bytes.push_back(-60);  // the byte at the end location
  d.PokeBytes(0x1000, bytes);
  d.Start(2, Voice{.start = 0x1000, .end = 0x1000 + 100, .current = 0x1000, .mode = 0});

  d.WaitFrames(99);
  d.Select(2);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x01, 0) << "still playing one frame before the end";
  EXPECT_EQ(d.ReadLocation(), (0x1000u + 99) << 9);

  d.WaitFrames(1);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x01, 0x01);
  EXPECT_EQ(d.ReadLocation(), (0x1000u + 100) << 9) << "clamped to exactly the end";
  d.WaitFrames(5000);
  EXPECT_EQ(d.ReadLocation(), (0x1000u + 100) << 9);

  size_t before = d.sink.FrameCount() - 5000;
  std::vector<int16_t> tail = d.Channel(before);
  for (int16_t s : tail) ASSERT_EQ(s, tail.front());
  EXPECT_LT(tail.front(), -10000) << "the byte under the stopped cursor";
}

TEST(Voice, LoopCarriesOvershootFromEndToStart) {
  CardDriver d;
  d.BringUp();
  // Three samples a frame over a loop of ten: S, S+3, S+6, S+9, then S+2.
  d.Start(0, Voice{.start = 0x3000, .end = 0x3000 + 10, .current = 0x3000, .frequency = 3 * 0x400});
  d.WaitFrames(4);
  d.Select(0);
  EXPECT_EQ(d.ReadLocation(), (0x3000u + 2) << 9);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x01, 0) << "a looping voice does not stop";
  d.WaitFrames(3);
  EXPECT_EQ(d.ReadLocation(), (0x3000u + 1) << 9);  // S+5, S+8, S+11 -> S+1
}

TEST(Voice, BidirectionalLoopReflectsAtBothEnds) {
  CardDriver d;
  d.BringUp();
  d.Start(0, Voice{.start = 0x3000,
                   .end = 0x3000 + 10,
                   .current = 0x3000,
                   .frequency = 3 * 0x400,
                   .mode = kLoop | kBidirectional});
  d.WaitFrames(4);  // S+12 reflects to S+8, now moving down
  d.Select(0);
  EXPECT_EQ(d.ReadLocation(), (0x3000u + 8) << 9);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x40, 0x40);
  d.WaitFrames(3);  // S+5, S+2, S-1 reflects to S+1, moving up
  EXPECT_EQ(d.ReadLocation(), (0x3000u + 1) << 9);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x40, 0);
}

TEST(Voice, BackwardOneShotStopsAtStart) {
  CardDriver d;
  d.BringUp();
  d.Start(0,
          Voice{.start = 0x3000, .end = 0x3100, .current = 0x3000 + 10, .frequency = 4 * 0x400, .mode = kDecreasing});
  d.WaitFrames(3);
  d.Select(0);
  EXPECT_EQ(d.ReadLocation(), 0x3000u << 9);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x01, 0x01);
}

TEST(Voice, CurrentLocationReadsWhereTheVoiceIsAtThatMoment) {
  CardDriver d;
  d.BringUp();
  d.Program(1, Voice{.start = 0x10000, .end = 0xF0000, .current = 0x10000, .frequency = 194});
  d.Write8(kVoiceControl, kLoop);
  machine::Clocks started = d.now;  // frames from here on move the voice
  uint64_t framesAtStart = FramesBefore(started);
  for (machine::Clocks later : {machine::Clocks(5), machine::Clocks(1000), machine::Clocks(123457), machine::kPitHz}) {
    d.now = started + later;
    d.Out8(kRegisterSelect, kReadSelect | kCurrentHigh);
    machine::Clocks highAt = d.now;
    uint16_t high = d.In16(kData16);
    d.Out8(kRegisterSelect, kReadSelect | kCurrentLow);
    machine::Clocks lowAt = d.now;
    uint16_t low = d.In16(kData16);
    auto expected = [&](machine::Clocks t) { return (0x10000u << 9) + uint32_t(FramesBefore(t) - framesAtStart) * 97; };
    EXPECT_EQ(high, uint16_t(expected(highAt) >> 16)) << later;
    EXPECT_EQ(low, uint16_t(expected(lowAt))) << later;
  }
}

TEST(Voice, InterpolatesBetweenAByteAndTheNextAcrossTheMemoryWrap) {
  struct Case {
    uint32_t address;
    uint16_t fraction;
    int expected;  // interpolated sample byte, times 4
  };
  for (Case c : {Case{0x5000, 0, 0}, Case{0x5000, 128, 100}, Case{0x5000, 256, 200}, Case{0x5000, 384, 300},
                 Case{0xFFFFF, 256, 200}}) {
    CardDriver d;
    d.BringUp();
    d.Poke(0x5000, 0);
    d.Poke(0x5001, 100);
    d.Poke(0xFFFFF, 100);
    d.Poke(0x00000, 0);
    // A stopped voice keeps sounding the sample under its cursor.
    d.Program(0, Voice{.start = 0, .end = 0xFFFFF, .current = c.address});
    d.Select(0);
    d.SetLocation(kCurrentHigh, c.address, c.fraction);
    d.WaitFrames(10);
    int16_t out = d.sink.Left(d.sink.FrameCount() - 1);
    EXPECT_NEAR(out, c.expected / 4.0 * 256.0, 2.0) << std::hex << c.address << " " << c.fraction;
  }
}

TEST(Voice, SixteenBitSamplesAreReadAsWords) {
  CardDriver d;
  d.BringUp();
  // 16-bit sample 0x100 of the bank at 0x40000 lives at byte 0x40200.
  d.Poke(0x40200, 0x00);
  d.Poke(0x40201, 0x40);
  d.Program(0, Voice{.start = 0x40100, .end = 0x40200, .current = 0x40100});
  d.Select(0);
  d.Write8(kVoiceControl, kStopped | kStop | kSixteenBit);
  d.WaitFrames(10);
  EXPECT_NEAR(d.sink.Left(d.sink.FrameCount() - 1), 0x4000, 2);
}

// Also while another voice plays on, which the card mixes block after block
// beside the still voice's constant.
TEST(Voice, AStoppedVoiceSoundsTheBytesUnderItsCursorAsTheyAreWritten) {
  struct Case {
    uint32_t cursor;
    uint16_t fraction;
    uint32_t pokeAt;
    int8_t value;
    int before, after;  // interpolated sample byte
  };
  // The pair under the cursor holds 10 and 30; the last address pairs with byte 0.
  for (bool anotherPlays : {false, true}) {
    for (Case c : {Case{0x3000, 0, 0x3000, 50, 10, 50}, Case{0x3000, 256, 0x3001, 70, 20, 40},
                   Case{0x3000, 0, 0x3002, 90, 10, 10}, Case{0xFFFFF, 256, 0x00000, 60, 20, 35},
                   Case{0xFFFFF, 256, 0x00001, 60, 20, 20}}) {
      SCOPED_TRACE(anotherPlays ? "another voice plays" : "alone");
      CardDriver d;
      d.BringUp();
      d.Poke(c.cursor, 10);
      d.Poke((c.cursor + 1) & 0xFFFFF, 30);
      d.Program(0, Voice{.start = 0, .end = 0xFFFFF, .current = c.cursor});
      d.Select(0);
      d.SetLocation(kCurrentHigh, c.cursor, c.fraction);
      // A looping voice heard on the right only, over bytes of its own.
      if (anotherPlays) d.Start(1, Voice{.start = 0x8000, .end = 0x8040, .current = 0x8000, .pan = 15});
      d.WaitFrames(10);
      EXPECT_NEAR(d.sink.Left(d.sink.FrameCount() - 1), c.before * 256, 2) << std::hex << c.pokeAt;
      d.Poke(c.pokeAt, uint8_t(c.value));
      d.WaitFrames(10);
      EXPECT_NEAR(d.sink.Left(d.sink.FrameCount() - 1), c.after * 256, 2) << std::hex << c.pokeAt;
    }
  }
}

}  // namespace
}  // namespace cardtest
