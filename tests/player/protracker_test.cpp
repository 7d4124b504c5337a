// modplay --protracker on scenario modules, one behaviour each, against
// timelines, periods and volumes worked out by hand from ProTracker 2.3's
// replay rules (not from this player's code). Times: a tick lasts 2.5 /
// tempo s (20 ms at 125), the song's first tick falls 20 ms after the start
// (the 21st interrupt of 1,193 PIT clocks), and modplay reports the ms of
// the first interrupt at or after each exact moment, which for the whole
// milliseconds below is that millisecond.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "player/effect.h"
#include "test_support.h"

namespace {

using namespace player;
using player_test::ModuleBuilder;
using Lines = std::vector<std::vector<long>>;

class ProTracker : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/protracker_test_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "song.mod") {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }

  // modplay's standard output for a render of the module with these options.
  std::string Run(const std::vector<uint8_t>& module, const std::string& options) {
    std::string command = std::string(MODPLAY) + " --protracker -o " + dir_ + "/out.wav " + options + " " +
                          Write(module) + " 2>" + dir_ + "/err.txt";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    std::ifstream err(dir_ + "/err.txt");
    std::string errors((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << errors;
    return out;
  }

  std::string dir_;
};

// A module with one looped sample of `words` words (a square wave) whose
// cells the case fills in.
ModuleBuilder Song(const std::string& signature = "M.K.") {
  ModuleBuilder b(signature);
  std::vector<uint8_t> square(64);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 0x40 : 0xC0;
  b.SetSample(1, {.words = 32, .volume = 64, .loopStart = 0, .loopLength = 32, .data = square});
  b.SetSample(2, {.words = 32, .finetune = 7, .volume = 32, .loopStart = 0, .loopLength = 32, .data = square});
  return b;
}

TEST_F(ProTracker, RowTimelines) {
  struct Case {
    const char* what;
    std::function<void(ModuleBuilder&)> cells;
    std::string options;
    Lines rows;  // ms order row
  };
  const std::vector<Case> cases = {
      // F20 at the first row start: ticks of 78.125 ms from the next tick, rows of 468.75 ms
      // (the show's player takes 12 Hz: rows of 500 ms).
      {"tempo 32", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 0, 0, kSetSpeed, 0x20); }, "--seconds 1",
       {{20, 0, 0}, {488, 0, 1}, {957, 0, 2}}},
      // Tempo 150: ticks of 16.667 ms, rows of 100 ms.
      {"tempo 150", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 0, 0, kSetSpeed, 150); }, "--seconds 0.35",
       {{20, 0, 0}, {120, 0, 1}, {220, 0, 2}, {320, 0, 3}}},
      // F00 ends the song at its row.
      {"F00", [](ModuleBuilder& b) { b.Cell(0, 2, 1, 0, 0, kSetSpeed, 0); }, "", {{20, 0, 0}, {140, 0, 1}, {260, 0, 2}}},
      // EE2: the row lasts three rows' time, its tick 0 repeated twice.
      {"EE2", [](ModuleBuilder& b) { b.Cell(0, 1, 3, 0, 0, kExtended, ExtendedParam(kPatternDelay, 2)); }, "--seconds 0.6",
       {{20, 0, 0}, {140, 0, 1}, {500, 0, 2}}},
      // E60 at row 1, E62 at row 2: rows 1 and 2 three times.
      {"E6x",
       [](ModuleBuilder& b) {
         b.Cell(0, 1, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 0));
         b.Cell(0, 2, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 2));
       },
       "--seconds 0.9", {{20, 0, 0}, {140, 0, 1}, {260, 0, 2}, {380, 0, 1}, {500, 0, 2}, {620, 0, 1}, {740, 0, 2}, {860, 0, 3}}},
      // E61 and EE1 on one row: the repeated tick 0 spends the loop's count and steps
      // past the jump, so row 2 comes back at once, and again, for ever.
      {"E6x with EEx",
       [](ModuleBuilder& b) {
         b.Cell(0, 1, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 0));
         b.Cell(0, 2, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 1));
         b.Cell(0, 2, 1, 0, 0, kExtended, ExtendedParam(kPatternDelay, 1));
       },
       "--seconds 1", {{20, 0, 0}, {140, 0, 1}, {260, 0, 2}, {500, 0, 2}, {740, 0, 2}, {980, 0, 2}}},
      // D70 is above 63: the next pattern from row 0.
      {"D70", [](ModuleBuilder& b) { b.Song(2, 0, {0, 1}).Cell(0, 0, 0, 0, 0, kPatternBreak, 0x70); }, "--seconds 0.3",
       {{20, 0, 0}, {140, 1, 0}, {260, 1, 1}}},
      // D05 with EE1: the break's row start is spent by the repeated tick: row 6.
      {"Dxx with EEx",
       [](ModuleBuilder& b) {
         b.Song(2, 0, {0, 1}).Cell(0, 0, 0, 0, 0, kPatternBreak, 0x05);
         b.Cell(0, 0, 1, 0, 0, kExtended, ExtendedParam(kPatternDelay, 1));
       },
       "--seconds 0.3", {{20, 0, 0}, {260, 1, 6}}},
      // Bxx then Dxx (channel order): the jump's order at the break's row; Dxx then Bxx: row 0.
      {"B then D",
       [](ModuleBuilder& b) {
         b.Song(3, 0, {0, 1, 2}).Cell(0, 0, 0, 0, 0, kPositionJump, 2);
         b.Cell(0, 0, 1, 0, 0, kPatternBreak, 0x03);
       },
       "--seconds 0.2", {{20, 0, 0}, {140, 2, 3}}},
      // --start: the first pattern is that of the order entry asked for.
      {"start order", [](ModuleBuilder& b) { b.Song(2, 0, {0, 1}); }, "--start 1 --seconds 0.2", {{20, 1, 0}, {140, 1, 1}}},
      {"D then B",
       [](ModuleBuilder& b) {
         b.Song(3, 0, {0, 1, 2}).Cell(0, 0, 0, 0, 0, kPatternBreak, 0x03);
         b.Cell(0, 0, 1, 0, 0, kPositionJump, 2);
       },
       "--seconds 0.2", {{20, 0, 0}, {140, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b = Song();
    b.Cell(0, 0, 0, 1, 428);
    c.cells(b);
    EXPECT_EQ(player_test::NumberLines(Run(b.Build(), "--rows " + c.options)), c.rows);
  }
}

// Channel 0's period the card plays and its volume, tick by tick, from the
// song's first tick.
struct Tick {
  long period, volume;
  bool operator==(const Tick&) const = default;
};
void PrintTo(const Tick& t, std::ostream* os) { *os << "{" << t.period << ", " << t.volume << "}"; }

TEST_F(ProTracker, PeriodsAndVolumesTickByTick) {
  struct Case {
    const char* what;
    std::function<void(ModuleBuilder&)> cells;
    std::vector<Tick> ticks;
  };
  const std::vector<Case> cases = {
      // Vibrato 448 on 428: none at tick 0; the table's value is used, then the
      // position moves 16; the first half lowers the pitch. Row 1 goes on from position 80.
      {"vibrato",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kVibrato, 0x48);
         b.Cell(0, 1, 0, 0, 0, kVibrato, 0x00);
       },
       {{428, 64}, {428, 64}, {434, 64}, {439, 64}, {442, 64}, {443, 64},
        {428, 64}, {442, 64}, {439, 64}, {434, 64}, {428, 64}, {422, 64}}},
      // E41 (ramp down): index x 8 while the position's bit 7 is clear, then 255 less it
      // (position 128: 255, subtracted: 428 - 15).
      {"vibrato ramp",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kExtended, ExtendedParam(kVibratoWaveform, 1));
         b.Cell(0, 1, 0, 0, 0, kVibrato, 0x88);
       },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {428, 64}, {432, 64}, {436, 64}, {440, 64}, {413, 64}}},
      // Tremolo 748 on volume 32 (C20): the same table, shifted right by 6.
      {"tremolo",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kSetVolume, 0x20);
         b.Cell(0, 1, 0, 0, 0, kTremolo, 0x48);
       },
       {{428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32},
        {428, 32}, {428, 32}, {428, 44}, {428, 54}, {428, 61}, {428, 63}}},
      // Arpeggio 037 on C-2: tick k plays entry k mod 3.
      {"arpeggio", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 428, kArpeggio, 0x37); },
       {{428, 64}, {360, 64}, {285, 64}, {428, 64}, {360, 64}, {285, 64}}},
      // 0F1 on B-3: 15 up reads on into finetune +1's row (its D-2, 401); 1 up is the
      // silent word behind B-3.
      {"arpeggio past B-3", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 113, kArpeggio, 0xF1); },
       {{113, 64}, {401, 64}, {0, 64}, {113, 64}, {401, 64}, {0, 64}}},
      // A42: x wins; C40 gives 64, A10 stays at 64.
      {"volume slides",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kVolumeSlide, 0x42);
         b.Cell(0, 1, 0, 0, 0, kSetVolume, 0x40);
         b.Cell(0, 2, 0, 0, 0, kVolumeSlide, 0x10);
       },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}}},
      {"volume down",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kSetVolume, 0x0A);
         b.Cell(0, 1, 0, 0, 0, kVolumeSlide, 0x03);
       },
       {{428, 10}, {428, 10}, {428, 10}, {428, 10}, {428, 10}, {428, 10},
        {428, 10}, {428, 7}, {428, 4}, {428, 1}, {428, 0}, {428, 0}}},
      // 105 from A#3 at finetune +7 (114): the slide stops at 113, not at the row's 108.
      {"portamento limit", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 2, 120, kPortamentoUp, 0x05); },
       {{114, 32}, {113, 32}, {113, 32}, {113, 32}, {113, 32}, {113, 32}}},
      // 308 from 428 to D-2 (381); once reached the target is cleared, so a later 3xx
      // without a note stays.
      {"tone portamento",
       [](ModuleBuilder& b) {
         b.Cell(0, 1, 0, 0, 381, kTonePortamento, 0x08);
         b.Cell(0, 2, 0, 0, 0, kTonePortamento, 0x30);
       },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {420, 64}, {412, 64}, {404, 64}, {396, 64}, {388, 64},
        {388, 64}, {381, 64}, {381, 64}, {381, 64}, {381, 64}, {381, 64}}},
      // E31: the slide's output is the first note not above its period: 420, 412 and 404
      // play 404, 396 and 388 play 381.
      {"glissando",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kExtended, ExtendedParam(kGlissandoControl, 1));
         b.Cell(0, 1, 0, 0, 381, kTonePortamento, 0x08);
       },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {404, 64}, {404, 64}, {404, 64}, {381, 64}, {381, 64}}},
      // EC2: the volume goes to 0 at tick 2 (the frequency stays).
      {"note cut", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 428, kExtended, ExtendedParam(kNoteCut, 2)); },
       {{428, 64}, {428, 64}, {428, 0}, {428, 0}, {428, 0}, {428, 0}}},
      // ED7 at speed 6: the delayed note never starts; the card keeps 428.
      {"note delay past the row",
       [](ModuleBuilder& b) { b.Cell(0, 1, 0, 0, 214, kExtended, ExtendedParam(kNoteDelay, 7)); },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}}},
      // E57 on the note: finetune +7's C-2, 407.
      {"set finetune", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 428, kExtended, ExtendedParam(kSetFinetune, 7)); },
       {{407, 64}, {407, 64}, {407, 64}, {407, 64}, {407, 64}, {407, 64}}},
      // A sample number without a note: its volume at once (sample 2: 32).
      {"sample without a note", [](ModuleBuilder& b) { b.Cell(0, 1, 0, 2, 0); },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64},
        {428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b = Song();
    b.Cell(0, 0, 0, 1, 428);
    c.cells(b);
    Lines lines = player_test::NumberLines(Run(b.Build(), "--ticks --seconds 0.4"));
    std::vector<Tick> ticks;
    for (size_t i = 0; i < c.ticks.size() && i < lines.size(); ++i) ticks.push_back({lines[i][1], lines[i][3]});
    EXPECT_EQ(ticks, c.ticks);
  }
}

// The other trackers' signatures of the same layout, and FLT8's pattern
// pairs: a note in the second four-channel pattern plays on channel 5.
TEST_F(ProTracker, SignaturesAndPatternPairs) {
  struct Case {
    const char* signature;
    size_t channels;
  };
  for (const Case& c : {Case{"M!K!", 4}, Case{"4CHN", 4}, Case{"2CHN", 2}, Case{"7CHN", 7}, Case{"FLT8", 8}}) {
    SCOPED_TRACE(c.signature);
    ModuleBuilder b = Song(c.signature);
    b.Cell(0, 1, int(c.channels) - 1, 1, 214);
    Lines lines = player_test::NumberLines(Run(b.Build(), "--ticks --seconds 0.2"));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6].size(), 1 + 3 * c.channels);
    EXPECT_EQ(lines[6][1 + 3 * (c.channels - 1)], 214) << "the note of row 1 on the last channel";
  }
}

}  // namespace

namespace {

std::vector<double> LeftChannel(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  std::vector<short> frames(size_t(info.frames) * size_t(info.channels));
  sf_readf_short(f, frames.data(), info.frames);
  sf_close(f);
  std::vector<double> left;
  for (size_t i = 0; i < frames.size(); i += size_t(info.channels)) left.push_back(frames[i]);
  return left;
}

// A looped sine of 32 bytes, one cycle: at period 428 ProTracker's PAL clock
// plays it at 3,546,895 / 428 / 32 = 258.97 Hz.
ModuleBuilder SineSong() {
  ModuleBuilder b("M.K.");
  std::vector<uint8_t> sine(32);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * double(i) / 32))));
  b.SetSample(1, {.words = 16, .volume = 64, .loopStart = 0, .loopLength = 16, .data = sine});
  return b;
}

}  // namespace

TEST_F(ProTracker, PitchIsThePalClocksWithinHalfTheCardsStep) {
  ModuleBuilder b = SineSong();
  b.Cell(0, 0, 0, 1, 428);
  Run(b.Build(), "--seconds 2.5");
  std::vector<double> s = LeftChannel(dir_ + "/out.wav");
  ASSERT_GT(s.size(), 100000u);
  // Upward zero crossings from 0.5 s to 2.5 s, interpolated.
  std::vector<double> crossings;
  for (size_t i = 22050; i + 1 < s.size(); ++i)
    if (s[i] < 0 && s[i + 1] >= 0) crossings.push_back(double(i) + s[i] / (s[i] - s[i + 1]));
  ASSERT_GT(crossings.size(), 100u);
  double hz = 44100.0 * double(crossings.size() - 1) / (crossings.back() - crossings.front());
  // The card's step is two units of frequency control, 2 x 44,100 / 1,024 Hz of
  // playback rate, so half of it is 1.35 Hz of this tone.
  EXPECT_NEAR(hz, 3546895.0 / 428 / 32, 44100.0 / 1024 / 32) << "the show's clock plays 261.4 Hz";
}

TEST_F(ProTracker, VolumesAreLinear) {
  ModuleBuilder b = SineSong();
  b.Cell(0, 0, 0, 1, 428);
  const uint8_t volumes[] = {0x40, 0x20, 0x10, 0x08};
  for (int row = 0; row < 4; ++row) b.Cell(0, 8 * row + 1, 0, 0, 0, kSetVolume, volumes[row]);
  Run(b.Build(), "--seconds 4");
  std::vector<double> s = LeftChannel(dir_ + "/out.wav");
  // Rows of 120 ms from 20 ms; each volume holds rows 8r + 1 to 8r + 8: measure rows 8r + 3 to 8r + 7.
  auto rms = [&](int row) {
    size_t from = size_t((0.020 + 0.120 * (8 * row + 3)) * 44100), to = size_t((0.020 + 0.120 * (8 * row + 8)) * 44100);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return std::sqrt(sum / double(to - from));
  };
  ASSERT_GT(s.size(), size_t(4.0 * 44100));
  const double full = rms(0);
  for (int row = 1; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(20 * std::log10(full / rms(row)), 6.0206 * row, 0.5);
  }
}
