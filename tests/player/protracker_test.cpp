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
#include <sstream>

#include "player/effect.h"
#include "test_support.h"
#include "tests/player/protracker_scenarios.h"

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

ModuleBuilder Song(const std::string& signature = "M.K.") { return player_test::ScenarioSong(signature); }

TEST_F(ProTracker, RowTimelines) {
  for (const player_test::RowScenario& c : player_test::RowScenarios()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player_test::NumberLines(Run(c.Module().Build(), "--rows " + c.options)), c.rows);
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
      // 42D on 428: ProTracker's truncated sine, used then moved by 8: index 0, 2 (49 x 13 >> 7
      // = 4), 4 (9), 6 (14), 8 (18).
      {"vibrato's table", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 428, kVibrato, 0x2D); },
       {{428, 64}, {428, 64}, {432, 64}, {437, 64}, {442, 64}, {446, 64}}},
      // 4FF on B-3 (113): the swing is not held in the row: index 15 (+29), 30 (+5), then
      // position 180 (bit 7: minus) index 13 (244 x 15 >> 7 = 28): 85, and index 28: 102.
      {"vibrato past B-3", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 1, 113, kVibrato, 0xFF); },
       {{113, 64}, {113, 64}, {142, 64}, {118, 64}, {85, 64}, {102, 64}}},
      // 512 after C20: x wins as in Axy (the show's player: 1 - 2 a tick).
      {"tone portamento's volume slide",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 1, 428, kSetVolume, 0x20);
         b.Cell(0, 1, 0, 0, 0, kTonePortamentoVolumeSlide, 0x12);
       },
       {{428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32}, {428, 32},
        {428, 32}, {428, 33}, {428, 34}, {428, 35}, {428, 36}, {428, 37}}},
      // 308 with a note at speed 1 has no later tick to take its speed: a 300 at speed 6
      // then slides by the speed remembered before (none).
      {"tone portamento's memory",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 1, 0, 0, kSetSpeed, 1);
         b.Cell(0, 1, 0, 0, 381, kTonePortamento, 0x08);
         b.Cell(0, 2, 1, 0, 0, kSetSpeed, 6);
         b.Cell(0, 2, 0, 0, 0, kTonePortamento, 0x00);
       },
       {{428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}, {428, 64}}},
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

// What the card's voice 0 is told, from modplay's port trace: each write of a
// location (current, end or loop start) as the card address it names, with
// the emulated time in microseconds.
struct Location {
  double us;
  uint32_t address;
};
std::vector<Location> VoiceLocations(const std::string& trace, const char* highRegister) {
  std::vector<Location> out;
  std::istringstream in(trace);
  std::string high = std::string("# voice 0 reg ") + highRegister, low;
  low = high.substr(0, high.size() - 1) + char(high.back() + 1);
  uint32_t highValue = 0;
  bool haveHigh = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    double us;
    std::string kind, port, value;
    f >> us >> kind >> port >> value;
    if (line.find(high + " ") != std::string::npos) {
      highValue = uint32_t(std::stoul(value, nullptr, 16));
      haveHigh = true;
    } else if (haveHigh && line.find(low + " ") != std::string::npos) {
      out.push_back({us, ((highValue & 0x1FFF) << 7) | ((uint32_t(std::stoul(value, nullptr, 16)) >> 9) & 0x7F)});
      haveHigh = false;
    }
  }
  return out;
}

// The voice passes in ProTracker's way, on sample 3 (2,048 bytes, no loop)
// and sample 4 (2,048 bytes, looped 0 + 512): where notes start and end on
// the card, relative to the sample's start (the last note of each case
// starts there), at speed 6. Every note is given its end (the show's player
// leaves it for a note of the sample before).
TEST_F(ProTracker, NotesStartAndEndWhereProTrackerPlaysThem) {
  struct Case {
    const char* what;
    std::function<void(ModuleBuilder&)> cells;
    std::vector<long> starts;  // each note start, bytes from the sample's start
    std::vector<long> ends;    // each end the voice is given, bytes from the sample's start
  };
  const std::vector<Case> cases = {
      // 902 on a note: added before it starts (512) and again after (1,024 from the start);
      // 900 on the next note takes the memory: 1,536, and again past the play's end (one word
      // left); a later note without 9xx keeps the moved start; a sample number puts it back.
      {"9xx memory and stacking",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 3, 428, kSampleOffset, 0x02);
         b.Cell(0, 1, 0, 0, 428, kSampleOffset, 0x00);
         b.Cell(0, 2, 0, 0, 428);
         b.Cell(0, 3, 0, 3, 428);
       },
       {512, 1536, 1536, 0}, {2048, 2048, 1538, 2048}},
      // E93 without a note retriggers at tick 0 and tick 3.
      {"E9x at tick 0 without a note",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 3, 428);
         b.Cell(0, 1, 0, 0, 0, kExtended, ExtendedParam(kRetrigger, 3));
         b.Cell(0, 2, 0, 3, 428);
       },
       {0, 0, 0, 0}, {2048, 2048, 2048, 2048}},
      // ED2 without a note starts nothing.
      {"EDx only with a note",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 3, 428);
         b.Cell(0, 1, 0, 0, 0, kExtended, ExtendedParam(kNoteDelay, 2));
         b.Cell(0, 2, 0, 3, 428);
       },
       {0, 0}, {2048, 2048}},
      // A sample number without a note does not move the voice (its loop waits for the
      // voice's end, 247 ms on).
      {"sample without a note",
       [](ModuleBuilder& b) {
         b.Cell(0, 0, 0, 3, 428);
         b.Cell(0, 1, 0, 4, 0);
         b.Cell(0, 2, 0, 3, 428);
       },
       {0, 0}, {2048, 2048}},
      // A loop from the sample's start: the whole sample plays first (247 ms at period
      // 428), then the loop.
      {"one-shot loop", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 4, 428); }, {0}, {2048, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b = Song();
    b.SetSample(3, {.words = 1024, .volume = 64});
    b.SetSample(4, {.words = 1024, .volume = 64, .loopStart = 0, .loopLength = 256});
    c.cells(b);
    Run(b.Build(), "--seconds 0.4 --trace-ports " + dir_ + "/trace.txt");
    std::ifstream file(dir_ + "/trace.txt");
    std::string trace((std::istreambuf_iterator<char>(file)), {});
    std::vector<Location> starts = VoiceLocations(trace, "0x0a"), ends = VoiceLocations(trace, "0x04");
    ASSERT_FALSE(starts.empty());
    const uint32_t base = starts.back().address;
    std::vector<long> seen, ended;
    for (const Location& l : starts) seen.push_back(long(l.address) - long(base));
    for (const Location& l : ends) ended.push_back(long(l.address) - long(base));
    EXPECT_EQ(seen, c.starts);
    EXPECT_EQ(ended, c.ends);
  }
}

// The Amiga's pans, hard left, right, right, left; and the 15-sample
// layout's loop start in words, as in the 31-sample layout (100 words: the
// voice loops from 200 bytes into the sample).
TEST_F(ProTracker, HardPansAndTheShortLayoutsLoopInWords) {
  ModuleBuilder b("");
  b.SetSample(1, {.words = 400, .volume = 64, .loopStart = 100, .loopLength = 300});
  b.Cell(0, 0, 0, 1, 428);
  Run(b.Build(), "--seconds 0.1 --trace-ports " + dir_ + "/trace.txt");
  std::ifstream file(dir_ + "/trace.txt");
  std::string trace((std::istreambuf_iterator<char>(file)), {});
  std::vector<int> pans;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line) && pans.size() < 4;) {
    size_t at = line.find(" # voice ");
    if (at == std::string::npos || line.find("reg 0x0c pan position") == std::string::npos) continue;
    std::istringstream f(line);
    double us;
    std::string kind, port, value;
    f >> us >> kind >> port >> value;
    pans.push_back(int(std::stoul(value, nullptr, 16)));
  }
  EXPECT_EQ(pans, (std::vector<int>{0, 15, 15, 0}));
  std::vector<Location> starts = VoiceLocations(trace, "0x0a"), loops = VoiceLocations(trace, "0x02");
  ASSERT_FALSE(starts.empty());
  ASSERT_FALSE(loops.empty());
  EXPECT_EQ(long(loops.front().address) - long(starts.front().address), 200);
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
  // The set-up passes alternate between the steps around the exact rate, so
  // that over the two seconds it is exact (the nearest step alone: 258.4 Hz).
  EXPECT_NEAR(hz, 3546895.0 / 428 / 32, 0.05);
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
