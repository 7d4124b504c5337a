// The output: frame timing, active voices, the output gates and saturation.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/card/card_driver.h"

namespace cardtest {
namespace {

// Checks what the card hands its sink: how many frames are due by a given clock, and how loud they
// are as voices, gates and the reset register change. A level test loops a constant sample on a
// voice panned left, lets time pass and judges the frames from a chosen index on. A byte of 100
// comes out near 100 * 256 = 25,600, hence the floor of 20,000 for a voice that sounds. The 17
// bytes are a 16-sample loop and the byte at its end, which interpolation reads.
void StartLoud(CardDriver& d, uint8_t voice, uint8_t pan = 0, int8_t value = 100) {
  d.PokeBytes(0x8000, std::vector<int8_t>(17, value));
  d.Start(voice, Voice{.start = 0x8000, .end = 0x8010, .current = 0x8000, .pan = pan});
}

// An empty window counts as silent, so let frames pass before asking.
bool Silent(const std::vector<int16_t>& out) {
  return std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; });
}

TEST(Output, FramesFallAtExactClockTimes) {
  machine::Gf1 card;
  machine::CollectingSink sink;
  card.SetSink(&sink);
  // Frames lie about 27.06 clocks apart from time 0, and one counts once time is past it: 1 and 27
  // give one frame, 28 gives two, 55 three.
  for (machine::Clocks t : {machine::Clocks(1), machine::Clocks(27), machine::Clocks(28), machine::Clocks(55),
                            machine::kPitHz, 7 * machine::kPitHz + 12345}) {
    card.RunUntil(t);
    EXPECT_EQ(card.FramesRendered(), FramesBefore(t)) << t;
  }
  EXPECT_EQ(sink.FrameCount(), card.FramesRendered());
  EXPECT_EQ(sink.lastRate, 44100u);
  // Ten minutes on, past many whole cycles of the frame clock, still exact.
  card.SetSink(nullptr);
  card.RunUntil(600 * machine::kPitHz + 3);
  EXPECT_EQ(card.FramesRendered(), FramesBefore(600 * machine::kPitHz + 3));
}

TEST(Output, ActiveVoicesSetTheRateFromWhenTheyAreWritten) {
  struct Case {
    // The low five bits hold the voice count less one: 0xD4 gives 20 + 1 = 21, while 0xC8 gives 9,
    // raised to 14.
    uint8_t value;
    uint64_t voices;
    uint32_t roundedRate;
  };
  // 0xDF: 32 voices, 19,293.75 Hz; values outside 14..32 are clamped.
  for (Case c : {Case{0xDF, 32, 19294}, Case{0xD4, 21, 29400}, Case{0xC0, 14, 44100}, Case{0xC8, 14, 44100}}) {
    CardDriver d;
    d.WaitUntil(12345);
    d.Write8(kActiveVoices, c.value);
    // The data write took the clock just before now, and the new rate counts from there.
    machine::Clocks changed = d.now - 1;
    // Frames made at the old rate stay counted. The new ones are later * 617400 / (kPitHz *
    // voices) rounded up, 617400 being 14 * 44100: one second at 32 voices adds 19,294.
    uint64_t framesBefore = FramesBefore(changed);
    for (machine::Clocks later : {machine::Clocks(1000), machine::kPitHz, 10 * machine::kPitHz + 17}) {
      d.WaitUntil(changed + later);
      // A rate that does not change keeps counting from power-on.
      uint64_t expected = c.voices == 14 ? FramesBefore(changed + later)
                                         : framesBefore + (later * 617400 + machine::kPitHz * c.voices - 1) /
                                                              (machine::kPitHz * c.voices);
      EXPECT_EQ(d.card.FramesRendered(), expected) << int(c.value) << " " << later;
    }
    EXPECT_EQ(d.sink.lastRate, c.roundedRate);
    d.Out8(kRegisterSelect, kReadSelect | kActiveVoices);
    EXPECT_EQ(d.In8(kDataHigh), c.value | 0xC0);
  }
}

TEST(Output, OnlyActiveVoicesAreHeard) {
  CardDriver d;
  d.BringUp();
  StartLoud(d, 20);
  size_t first = d.sink.FrameCount();
  d.WaitFrames(1000);
  EXPECT_TRUE(Silent(d.Channel(first))) << "voice 20 with 14 active";
  d.Select(20);
  EXPECT_EQ(d.ReadLocation(), 0x8000u << 9) << "an inactive voice does not move";

  d.Write8(kActiveVoices, ActiveVoicesSetting(21));
  first = d.sink.FrameCount();
  // WaitFrames would be wrong here, since it assumes 14 voices since power-on.
  d.WaitUntil(d.now + machine::kPitHz / 10);
  std::vector<int16_t> out = d.Channel(first);
  EXPECT_GT(*std::min_element(out.begin() + 1, out.end()), 20000);
}

TEST(Output, LineOutputOffMutesAndTheVoicesPlayOn) {
  CardDriver d;
  d.BringUp();
  StartLoud(d, 0);
  d.Out8(kMixControl, kLineOutOff);
  size_t first = d.sink.FrameCount();
  d.WaitFrames(500);
  EXPECT_TRUE(Silent(d.Channel(first)));
  EXPECT_TRUE(Silent(d.Channel(first, true)));
  d.Out8(kMixControl, kLineInOff);  // line output on: the player's setting
  first = d.sink.FrameCount();
  d.WaitFrames(500);
  std::vector<int16_t> out = d.Channel(first);
  EXPECT_GT(*std::min_element(out.begin() + 1, out.end()), 20000);
}

TEST(Output, ResetRegisterGatesTheSynthesiserAndTheConverter) {
  CardDriver d;
  d.BringUp();
  d.Write8(kReset, kRun);  // converter off
  StartLoud(d, 0);
  size_t first = d.sink.FrameCount();
  d.WaitFrames(100);
  EXPECT_TRUE(Silent(d.Channel(first)));
  d.Select(0);
  // 100 frames are six turns of the 16-sample loop and about four samples more. A wait near a
  // multiple of 16 could land on the start again and fail the next check.
  uint32_t moved = d.ReadLocation();
  EXPECT_NE(moved, 0x8000u << 9) << "the voice runs with the converter off";

  d.Write8(kReset, kRun | kConverterOn);
  first = d.sink.FrameCount();
  d.WaitFrames(100);
  std::vector<int16_t> out = d.Channel(first);
  EXPECT_GT(*std::min_element(out.begin() + 1, out.end()), 20000);

  d.Write8(kReset, kConverterOn);  // held in reset: silent, every voice back to its reset state
  first = d.sink.FrameCount();
  d.WaitFrames(100);
  EXPECT_TRUE(Silent(d.Channel(first)));
  d.Select(0);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x03, 0x03);
  EXPECT_EQ(d.ReadBack16(kVolume), 0);
  EXPECT_EQ(d.ReadBack8(kPan), 7);
}

TEST(Output, PowerOnIsHeldInResetAndSilent) {
  CardDriver d;
  // Without BringUp the reset register still holds the card, so starting a voice has no audible
  // effect, yet frames keep coming.
  StartLoud(d, 0);
  d.WaitFrames(200);
  EXPECT_TRUE(Silent(d.Channel(0)));
  EXPECT_EQ(d.sink.FrameCount(), d.card.FramesRendered());
}

TEST(Output, SumsSaturateInsteadOfWrapping) {
  for (int8_t value : {int8_t(127), int8_t(-128)}) {
    CardDriver d;
    d.BringUp();
    d.PokeBytes(0x8000, std::vector<int8_t>(17, value));
    for (uint8_t v = 0; v < 14; ++v) {
      d.Start(v, Voice{.start = 0x8000, .end = 0x8010, .current = 0x8000, .pan = 0});
    }
    // Fourteen voices at 127 add up to about 14 * 127 * 256 = 455,168, which would wrap to -3,584
    // in 16 bits. The window opens after the last start, so its first frame is already saturated.
    size_t first = d.sink.FrameCount();
    d.WaitFrames(200);
    std::vector<int16_t> out = d.Channel(first);
    for (int16_t s : out) ASSERT_EQ(s, value > 0 ? 32767 : -32768);
    EXPECT_TRUE(Silent(d.Channel(first, true)));
  }
}

}  // namespace
}  // namespace cardtest
