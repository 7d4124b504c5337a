// modplay end to end: the program as a user runs it, on modules built here.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "player/player_state.h"
#include "player/tables.h"
#include "test_support.h"

namespace {

using player_test::ModuleBuilder;

struct Outcome {
  int exitCode;
  std::string out, err;
};

class Modplay : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/modplay_test_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }

  Outcome Run(const std::string& args) {
    std::string errPath = dir_ + "/stderr.txt";
    std::string command = std::string(MODPLAY) + " " + args + " 2>" + errPath;
    Outcome o;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
    int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    o.err.assign(std::istreambuf_iterator<char>(err), {});
    return o;
  }

  std::string dir_;
};

std::vector<int16_t> ReadWav(const std::string& path, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  std::vector<int16_t> samples(size_t(info.frames) * info.channels);
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  return samples;
}

// One looped sample of `cycles` sine periods of 32 samples each.
ModuleBuilder SineModule(const std::string& signature = "M.K.") {
  ModuleBuilder b(signature);
  ModuleBuilder::Sample sine{.words = 8 * 16, .volume = 64, .loopStart = 0, .loopLength = 8 * 16};
  for (int i = 0; i < 256; ++i) sine.data.push_back(uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 32)))));
  b.SetSample(1, sine);
  b.Cell(0, 0, 0, 1, 428);
  return b;
}

TEST_F(Modplay, LoopedSineAtPeriod428SoundsAtItsPitch) {
  std::string module = Write("sine.mod", SineModule().Build());
  Outcome o = Run(module + " --wav " + dir_ + "/sine.wav --seconds 3");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  SF_INFO info;
  std::vector<int16_t> s = ReadWav(dir_ + "/sine.wav", info);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_NEAR(double(info.frames), 3 * 44100.0, 50);
  // Upward zero crossings of the left channel from 0.5 s on.
  std::vector<size_t> ups;
  for (size_t i = 22050; i < size_t(info.frames); ++i)
    if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) ups.push_back(i);
  ASSERT_GT(ups.size(), 100u);
  double measured = double(ups.size() - 1) * 44100.0 / double(ups.back() - ups.front());
  player::PlayerPowerOn();
  player::BuildFreqTable();
  // The card moves (frequency >> 1) / 512 samples a frame; 32 samples a cycle.
  double expected = 44100.0 * (player::FreqTable[428] >> 1) / 512.0 / 32.0;
  EXPECT_NEAR(measured, expected, expected * 0.0005);
  EXPECT_NEAR(measured, 8363.0 / 32.0, 8363.0 / 32.0 * 0.003) << "period 428 stands for 8363 Hz";
  int peakRight = 0;
  for (size_t i = 22050; i < size_t(info.frames); ++i) peakRight = std::max(peakRight, std::abs(int(s[2 * i + 1])));
  EXPECT_GT(peakRight, 1000) << "pan 6 reaches both sides";
}

TEST_F(Modplay, RowsAre120msApartAtSpeed6Tempo125UntilTheOrderListHasPlayed) {
  ModuleBuilder b = SineModule();
  b.Song(2, 0, {0, 1});
  std::string module = Write("rows.mod", b.Build());
  Outcome o = Run(module + " --wav " + dir_ + "/rows.wav --rows");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::vector<std::vector<long>> lines = player_test::NumberLines(o.out);
  ASSERT_EQ(lines.size(), 128u) << "two patterns, then the song would repeat";
  for (size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k], (std::vector<long>{long(21 + 120 * k), long(k / 64), long(k % 64)})) << "row start " << k;
}

TEST_F(Modplay, TicksShowEachChannelAsTheTickLeftIt) {
  ModuleBuilder b = SineModule("6CHN");
  b.Cell(0, 0, 5, 1, 214, 0xC, 0x20).Cell(0, 0, 2, 0, 0, 0xF, 0x02);  // speed 2
  std::string module = Write("ticks.mod", b.Build());
  Outcome o = Run(module + " --wav " + dir_ + "/ticks.wav --ticks --seconds 0.1");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::vector<std::vector<long>> lines = player_test::NumberLines(o.out);
  ASSERT_EQ(lines.size(), 4u);  // ticks at 21, 41, 61, 81
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k].size(), 1u + 3 * 6);
    EXPECT_EQ(lines[k][0], long(21 + 20 * k));
  }
  player::PlayerPowerOn();
  player::BuildFreqTable();
  EXPECT_EQ(std::vector<long>(lines[0].begin() + 1, lines[0].begin() + 4), (std::vector<long>{428, player::FreqTable[428], 63}));
  EXPECT_EQ(std::vector<long>(lines[0].begin() + 16, lines[0].end()), (std::vector<long>{214, player::FreqTable[214], 32}));
}

TEST_F(Modplay, FilesThatCannotBeLoadedSayWhy) {
  std::vector<uint8_t> greedy = ModuleBuilder("8CHN").Order(0, 255).Build();
  greedy.resize(1084);  // 256 patterns of 8 channels asked for, none there
  struct Case { std::string module; int exitCode; const char* says; };
  for (const Case& c : {Case{dir_ + "/absent.mod", 1, "cannot open"}, Case{Write("greedy.mod", greedy), 3, "memory"}}) {
    Outcome o = Run(c.module + " --wav " + dir_ + "/out.wav");
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.wav"));
  }
}

TEST_F(Modplay, TracesThePortAccesses) {
  std::string module = Write("sine.mod", SineModule().Build());
  Outcome o = Run(module + " --wav " + dir_ + "/t.wav --seconds 0.05 --trace-ports " + dir_ + "/trace.txt");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::ifstream trace(dir_ + "/trace.txt");
  std::string first;
  std::getline(trace, first);
  EXPECT_NE(first.find("out8 0x220 0x3"), std::string::npos) << first;  // the reset's first access
}

// A 6-channel module with a slide, a portamento, vibrato, an arpeggio, a
// volume slide, a retrigger and a pattern break, rendered to a WAV whose
// bytes are pinned as they were before the renderer's speed work: faster
// rendering must not change one byte. Pinned again once the runtime became
// part of the program: its start-up and its three seeks for the module's
// size start the timer later, which moves the card's writes inside their
// samples but no row or tick.
TEST_F(Modplay, RenderOfAModuleWithManyEffectsIsAsPinned) {
  ModuleBuilder b = SineModule("6CHN");
  b.SetSample(2, {.words = 1500, .volume = 48});
  b.SetSample(3, {.words = 400, .volume = 64, .loopStart = 100, .loopLength = 300});
  b.Song(2, 0, {0, 1});
  b.Cell(0, 0, 1, 2, 320, 0x1, 0x03).Cell(0, 0, 2, 3, 254, 0x4, 0x46).Cell(0, 0, 3, 3, 170, 0x0, 0x37);
  b.Cell(0, 4, 4, 2, 640, 0xA, 0x0F).Cell(0, 8, 1, 0, 453, 0x3, 0x08).Cell(0, 12, 5, 3, 339, 0xE, 0x93);
  b.Cell(0, 16, 0, 1, 381, 0xC, 0x30).Cell(0, 20, 0, 0, 0, 0xD, 0x00);
  b.Cell(1, 0, 2, 2, 226, 0xF, 0x03).Cell(1, 2, 3, 1, 508, 0x6, 0x02).Cell(1, 6, 5, 0, 0, 0xE, 0xC2);
  std::string module = Write("effects.mod", b.Build());
  Outcome o = Run(module + " --wav " + dir_ + "/effects.wav --seconds 6");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::ifstream wav(dir_ + "/effects.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(wav)), {});
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  EXPECT_EQ(bytes.size(), 1058320u);
  EXPECT_EQ(hash, 0xfaf7d996ee81e5fcull);
}

}  // namespace
