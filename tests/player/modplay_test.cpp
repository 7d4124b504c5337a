// modplay end to end: the program as a user runs it, on modules built here.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/effect.h"
#include "player/player_state.h"
#include "player/tables.h"
#include "test_support.h"
#include "tests/golden/golden_trace.h"

namespace {

using namespace player;
using player_test::ModuleBuilder;

// What one run of the program left: its exit code, or -1 if it did not end by a normal exit, and
// all it wrote to standard output and standard error.
struct Outcome {
  int exitCode;
  std::string out, err;
};

// Gives a test its own temporary directory, removed with its contents afterwards, and runs modplay
// through the shell.
class Modplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/modplay_test_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }

  Outcome Run(const std::string& args) {
    std::string errPath = dir_ + "/stderr.txt";
    // popen only hands back standard output, so standard error goes to a file that is read
    // afterwards.
    std::string command = std::string(MODPLAY) + " " + args + " 2>" + errPath;
    Outcome o;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
    // pclose waits for the program to end; reading the error file before it could miss text.
    int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    o.err.assign(std::istreambuf_iterator<char>(err), {});
    return o;
  }

  std::string dir_;
};

std::vector<int16_t> ReadWav(const std::string& path, SF_INFO& info) {
  // libsndfile wants the info cleared before a file is opened for reading.
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // An ASSERT cannot be used in a function that returns a value, hence the check and the separate
  // early return.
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
  // 8 * 16 words are 256 bytes, eight whole periods of 32, so the loop joins without a jump. The
  // peak of 100 stays within a signed byte.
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
  // Starting half a second in leaves out the beginning of the sound, and keeps i - 1 in range.
  for (size_t i = 22050; i < size_t(info.frames); ++i)
    if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) ups.push_back(i);
  ASSERT_GT(ups.size(), 100u);
  // n crossings enclose n - 1 periods, so the count is reduced by one before it is divided by the
  // time from first to last.
  double measured = double(ups.size() - 1) * 44100.0 / double(ups.back() - ups.front());
  // The program runs in a process of its own, so the test has to build the frequency table for
  // itself.
  player::PlayerPowerOn();
  player::BuildFreqTable();
  // The card moves (frequency >> 1) / 512 samples a frame; 32 samples a cycle.
  double expected = 44100.0 * (player::FreqTable[428] >> 1) / 512.0 / 32.0;
  EXPECT_NEAR(measured, expected, expected * 0.0005);
  // The wider limit allows for the coarse frequency steps: a control value of 194 gives 44100 * 97
  // / 512 / 32 = 261.09 Hz, against 8363 / 32 = 261.34.
  EXPECT_NEAR(measured, 8363.0 / 32.0, 8363.0 / 32.0 * 0.003) << "period 428 stands for 8363 Hz";
  int peakRight = 0;
  for (size_t i = 22050; i < size_t(info.frames); ++i) peakRight = std::max(peakRight, std::abs(int(s[2 * i + 1])));
  EXPECT_GT(peakRight, 1000) << "pan 6 reaches both sides";
}

TEST_F(Modplay, RowsAre120msApartAtSpeed6Tempo125UntilTheOrderListHasPlayed) {
  ModuleBuilder b = SineModule();
  b.Song(2, 0, {0, 1});
  std::string module = Write("rows.mod", b.Build());
  // No --seconds here, so the program itself must find the end of the song. Six ticks of 20 ms
  // make a row, and the first starts at 21: row start 65 is {7821, 1, 1}.
  Outcome o = Run(module + " --wav " + dir_ + "/rows.wav --rows");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::vector<std::vector<long>> lines = player_test::NumberLines(o.out);
  ASSERT_EQ(lines.size(), 128u) << "two patterns, then the song would repeat";
  for (size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k], (std::vector<long>{long(21 + 120 * k), long(k / 64), long(k % 64)})) << "row start " << k;
}

TEST_F(Modplay, TicksShowEachChannelAsTheTickLeftIt) {
  ModuleBuilder b = SineModule("6CHN");
  b.Cell(0, 0, 5, 1, 214, kSetVolume, 0x20).Cell(0, 0, 2, 0, 0, kSetSpeed, 0x02);  // speed 2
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
  // The module check would refuse the greedy one: --force hands it to the player.
  for (const Case& c : {Case{dir_ + "/absent.mod", 1, "cannot open"}, Case{Write("greedy.mod", greedy), 3, "memory"}}) {
    Outcome o = Run(c.module + " --force --wav " + dir_ + "/out.wav");
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.wav"));
  }
}

// What is not a module this player plays is refused in one line, before
// anything is written; --force plays it as the show's player would.
TEST_F(Modplay, RefusesWhatIsNotAModuleItPlaysUnlessForced) {
  std::vector<uint8_t> junk(5000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7919 >> 3 ^ i);
  std::string text = "This is a text file, not music.\n";
  std::vector<uint8_t> xm(3000, 0);
  std::string xmStart = "Extended Module: a song";
  std::copy(xmStart.begin(), xmStart.end(), xm.begin());
  std::vector<uint8_t> module = SineModule().Build();
  std::vector<uint8_t> head(module.begin(), module.begin() + 600);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"junk.mod", junk, "modplay: junk.mod: not a ProTracker module (unknown data)\n"},
      {"hello.txt", std::vector<uint8_t>(text.begin(), text.end()), "modplay: hello.txt: not a ProTracker module (text)\n"},
      {"song.mod", xm, "modplay: song.mod: not a ProTracker module (an XM module)\n"},
      {"empty.mod", {}, "modplay: empty.mod: empty file\n"},
      {"head.mod", head, "modplay: head.mod: 600 bytes, the header needs 1,084\n"},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.bytes);
    Outcome o = Run(path + " --wav " + dir_ + "/out.wav");
    EXPECT_EQ(o.exitCode, 7) << c.name;
    EXPECT_EQ(o.err, c.says);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.wav")) << c.name;
  }
  Outcome forced = Run(Write("junk.mod", junk) + " --force --seconds 1 --wav " + dir_ + "/out.wav");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  SF_INFO info;
  EXPECT_NEAR(double(ReadWav(dir_ + "/out.wav", info).size()), 2 * 44100.0, 2 * 50.0);
}

TEST_F(Modplay, PlaysAModuleWithItsSampleDataCutShortAndSaysHowMuchIsMissing) {
  ModuleBuilder b = SineModule();
  b.SetSample(2, {.words = 1000, .volume = 64});
  std::vector<uint8_t> bytes = b.Build();
  bytes.resize(bytes.size() - 700);
  Outcome o = Run(Write("short.mod", bytes) + " --seconds 0.5 --wav " + dir_ + "/out.wav");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.err, "modplay: short.mod: the sample data is cut short: 700 of 2,256 bytes are missing\n");
  Outcome quiet = Run(Write("short.mod", bytes) + " -q --seconds 0.5 --wav " + dir_ + "/out.wav");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "") << "-q tells nothing but errors";
  Outcome verbose = Run(Write("short.mod", bytes) + " -v --seconds 0.5 --wav " + dir_ + "/out.wav");
  EXPECT_NE(verbose.err.find("\nmodplay: format: M.K., 4 channels, 31 samples\n"), std::string::npos) << verbose.err;
}

// Cells with effects this player passes over: two pattern loops and a
// pattern delay in the pattern the order list plays, a loop in one it does not.
TEST_F(Modplay, InfoTellsTheModuleTheEffectsThisPlayerIgnoresAndHowLongItPlays) {
  ModuleBuilder b = SineModule();
  b.Order(1, 1);
  b.Cell(0, 10, 1, 0, 0, kExtended, ExtendedParam(kPatternLoop, 0));
  b.Cell(0, 20, 1, 0, 0, kExtended, ExtendedParam(kPatternLoop, 2));
  b.Cell(0, 30, 2, 0, 0, kExtended, ExtendedParam(kPatternDelay, 3));
  b.Cell(1, 0, 1, 0, 0, kExtended, ExtendedParam(kPatternLoop, 1));
  Outcome o = Run(Write("loops.mod", b.Build()) + " --info");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::vector<std::string> expected = {
      "title: test song",
      "format: M.K., 4 channels, 31 samples",
      "played: as the show's player plays it (--protracker: as ProTracker 2.3 does)",
      "orders: 1, patterns: 2",
      "samples:",
      "   1                          length     256  loop 0+256            volume 64  finetune +0",
      "E6x pattern loop: 2 cells \u2014 ignored by this player; the song is shorter than in ProTracker",
      "EEx pattern delay: 1 cell \u2014 ignored by this player; the song is shorter than in ProTracker",
      // The row that would start the order list again falls at the player's
      // interrupt 21 + 64 x 120 = 7,701, of 1,193 clocks at 1,193,182 Hz: 7.6998 s.
      "duration: 0:07.700 as this player plays it",
  };
  std::vector<std::string> lines;
  std::istringstream out(o.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

double InfoSeconds(const std::string& out) {
  size_t at = out.find("duration: ");
  unsigned minutes = 0, seconds = 0, ms = 0;
  if (at == std::string::npos || std::sscanf(out.c_str() + at, "duration: %u:%u.%u", &minutes, &seconds, &ms) != 3)
    return -1;
  return minutes * 60.0 + seconds + ms / 1000.0;
}

// The silent pass that --info makes against the render, on the test set's
// modules: one tick at tempo 125 is 20 ms.
TEST_F(Modplay, InfoDurationIsTheRenderedLengthWithinOneTick) {
  std::vector<std::string> modules = {std::string(BRONTILE_DATA_DIR) + "/brontile.mod"};
  for (const auto& entry : std::filesystem::directory_iterator(BRONTILE_BENCH_MODULES_DIR))
    modules.push_back(entry.path().string());
  ModuleBuilder paced = SineModule("6CHN");
  paced.Song(3, 0, {0, 1, 0}).Cell(0, 0, 1, 0, 0, kSetSpeed, 0x03).Cell(0, 40, 2, 0, 0, kPatternBreak, 0x00);
  paced.Cell(1, 0, 1, 0, 0, kSetSpeed, 0x9A).Cell(1, 5, 3, 1, 214, kPositionJump, 0x02);
  modules.push_back(Write("paced.mod", paced.Build()));
  ASSERT_GE(modules.size(), 8u);
  for (const std::string& module : modules) {
    Outcome info = Run(module + " --info");
    ASSERT_EQ(info.exitCode, 0) << module << ": " << info.err;
    double told = InfoSeconds(info.out);
    Outcome render = Run(module + " --wav " + dir_ + "/out.wav");
    ASSERT_EQ(render.exitCode, 0) << module << ": " << render.err;
    SF_INFO wav;
    ReadWav(dir_ + "/out.wav", wav);
    EXPECT_NEAR(told, double(wav.frames) / 44100.0, 0.020) << module;
    EXPECT_GT(told, 1.0) << module;
  }
}

TEST_F(Modplay, StartAndRepeatChooseWhereTheSongBeginsAndHowOftenTheOrderListPlays) {
  ModuleBuilder b = SineModule();
  b.Song(2, 0, {0, 1});
  std::string module = Write("rows.mod", b.Build());
  struct Case {
    const char* options;
    size_t rows;
    std::vector<long> first, last;
  };
  const Case cases[] = {
      {"--start 1", 64, {21, 1, 0}, {21 + 63 * 120, 1, 63}},
      {"--repeat 2", 256, {21, 0, 0}, {21 + 255 * 120, 1, 63}},
      {"--start 1 --repeat 2", 192, {21, 1, 0}, {21 + 191 * 120, 1, 63}},
  };
  for (const Case& c : cases) {
    Outcome o = Run(module + " --wav " + dir_ + "/out.wav --rows " + c.options);
    ASSERT_EQ(o.exitCode, 0) << c.options << ": " << o.err;
    std::vector<std::vector<long>> lines = player_test::NumberLines(o.out);
    ASSERT_EQ(lines.size(), c.rows) << c.options;
    EXPECT_EQ(lines.front(), c.first) << c.options;
    EXPECT_EQ(lines.back(), c.last) << c.options;
  }
}

// Live, through SDL's disk driver standing for the sound device.
TEST_F(Modplay, ALiveRunStartsWhereAsked) {
  ModuleBuilder b = SineModule();
  b.Song(2, 0, {0, 1});
  std::string module = Write("rows.mod", b.Build());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir_ + "/sound.raw").c_str(), 1);
  Outcome o = Run(module + " --start 1 --rows --seconds 0.2");
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(player_test::NumberLines(o.out), (std::vector<std::vector<long>>{{21, 1, 0}, {141, 1, 1}}));
}

// Channel 1 a sine of 32 samples a cycle, channel 2 one of 16, both at
// period 428: 261 Hz and 523 Hz.
std::vector<uint8_t> TwoTones(int amplitude) {
  ModuleBuilder b("M.K.");
  for (int n = 1; n <= 2; ++n) {
    ModuleBuilder::Sample s{.words = 128, .volume = 64, .loopStart = 0, .loopLength = 128};
    for (int i = 0; i < 256; ++i) s.data.push_back(uint8_t(int8_t(std::lround(amplitude * std::sin(2 * M_PI * i * n / 32)))));
    b.SetSample(n, s);
  }
  b.Cell(0, 0, 0, 1, 428).Cell(0, 0, 1, 2, 428);
  return b.Build();
}

// The amplitude of one frequency in the second half of a channel.
double Amplitude(const std::vector<int16_t>& lr, int channel, double hz) {
  size_t frames = lr.size() / 2, from = frames / 2;
  double w = 2 * M_PI * hz / 44100, s1 = 0, s2 = 0;
  for (size_t i = from; i < frames; ++i) {
    double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i - from) / double(frames - from));
    double s0 = hann * lr[2 * i + size_t(channel)] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 4 * std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(frames - from);
}

TEST_F(Modplay, MuteGainAndStereoShapeTheOutput) {
  std::string module = Write("tones.mod", TwoTones(60));
  auto render = [&](const std::string& options) {
    Outcome o = Run(module + " --seconds 1 --wav " + dir_ + "/out.wav " + options);
    EXPECT_EQ(o.exitCode, 0) << options << ": " << o.err;
    SF_INFO info;
    return std::make_pair(ReadWav(dir_ + "/out.wav", info), o.err);
  };
  auto [plain, plainErr] = render("");
  double low = Amplitude(plain, 1, 8363.0 / 32), high = Amplitude(plain, 1, 8363.0 / 16);
  EXPECT_GT(low, 500);
  EXPECT_GT(high, 500);

  auto [muted, mutedErr] = render("--mute 1");
  EXPECT_LT(Amplitude(muted, 1, 8363.0 / 32), low * 1e-2) << "channel 1 left out";
  EXPECT_NEAR(Amplitude(muted, 1, 8363.0 / 16), high, high * 1e-3) << "channel 2 as before";

  auto [louder, louderErr] = render("--gain 6");
  EXPECT_NEAR(Amplitude(louder, 1, 8363.0 / 32), low * std::pow(10, 6 / 20.0), low * 0.01);
  EXPECT_EQ(louderErr, "");

  auto [mono, monoErr] = render("--stereo 0");
  for (size_t i = 0; i < mono.size(); i += 2) ASSERT_NEAR(mono[i], mono[i + 1], 1) << "frame " << i / 2;

  auto [clipped, clippedErr] = render("--gain 40");
  EXPECT_NE(clippedErr.find("samples clipped at a gain of +40.0 dB"), std::string::npos) << clippedErr;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

// -o by the name's ending: FLAC decodes (with ffmpeg) to the WAV's samples,
// and a WAV stream on standard output is read by ffprobe from a pipe.
TEST_F(Modplay, WritesWavFlacOrAWavStream) {
  std::string module = Write("effects.mod", SineModule("6CHN").Build());
  ASSERT_EQ(Run(module + " --seconds 2 -o " + dir_ + "/out.wav").exitCode, 0);
  Outcome flac = Run(module + " --seconds 2 -o " + dir_ + "/out.flac");
  ASSERT_EQ(flac.exitCode, 0) << flac.err;
  auto decoded = [&](const std::string& file) {
    return CommandOutput("ffmpeg -v error -i " + dir_ + "/" + file + " -f s16le -acodec pcm_s16le -");
  };
  std::string wavSamples = decoded("out.wav"), flacSamples = decoded("out.flac");
  EXPECT_GT(wavSamples.size(), 2 * 44000u * 4);
  EXPECT_TRUE(wavSamples == flacSamples) << wavSamples.size() << " against " << flacSamples.size() << " bytes";
  EXPECT_LT(std::filesystem::file_size(dir_ + "/out.flac"), std::filesystem::file_size(dir_ + "/out.wav"));

  std::string probed = CommandOutput(std::string(MODPLAY) + " " + module + " --seconds 2 -o - 2>/dev/null | " +
                                     "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of compact -");
  EXPECT_EQ(probed, "stream|codec_name=pcm_s16le|sample_rate=44100|channels=2\n");

  Outcome unknown = Run(module + " -o " + dir_ + "/out.mp3");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("must end in .wav or .flac"), std::string::npos) << unknown.err;
}

// A playlist's comments and blank lines are passed over, its relative paths
// are its folder's; a file that cannot be played is told and passed over,
// and its exit code is the run's.
TEST_F(Modplay, PlaysThePlaylistInOrderPassingOverWhatItCannotPlay) {
  ModuleBuilder two = SineModule();
  two.Song(2, 0, {0, 1});
  std::filesystem::create_directory(dir_ + "/songs");
  Write("songs/one.mod", SineModule().Build());
  Write("songs/two.mod", two.Build());
  Write("songs/list.m3u", {});
  std::ofstream(dir_ + "/songs/list.m3u") << "#EXTM3U\r\n#EXTINF:8,one\r\none.mod\r\n\r\n  # a comment\nabsent.mod\n"
                                          << dir_ << "/songs/two.mod\n";
  Outcome o = Run("--playlist " + dir_ + "/songs/list.m3u --info");
  EXPECT_EQ(o.exitCode, 1) << o.err;
  EXPECT_EQ(o.err, "modplay: cannot open " + dir_ + "/songs/absent.mod: No such file or directory\n");
  std::vector<std::string> orders;
  std::istringstream out(o.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("orders: ", 0) == 0) orders.push_back(line);
  EXPECT_EQ(orders, (std::vector<std::string>{"orders: 1, patterns: 1", "orders: 2, patterns: 2"}));

  // Both into the one file, one after the other (ModplaySeveralRenders.* check their sound).
  Outcome twoRenders = Run(dir_ + "/songs/one.mod " + dir_ + "/songs/two.mod -q --wav " + dir_ + "/out.wav");
  EXPECT_EQ(twoRenders.exitCode, 0) << twoRenders.err;
  EXPECT_EQ(twoRenders.err, "");
}

TEST_F(Modplay, TracesThePortAccesses) {
  std::string module = Write("sine.mod", SineModule().Build());
  // The trace is written besides the WAV, and a twentieth of a second is enough since only its
  // first line is read.
  Outcome o = Run(module + " --wav " + dir_ + "/t.wav --seconds 0.05 --trace-ports " + dir_ + "/trace.txt");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::ifstream trace(dir_ + "/trace.txt");
  std::string first;
  std::getline(trace, first);
  EXPECT_NE(first.find("out8 0x220 0x3"), std::string::npos) << first;  // the reset's first access
}

// A 6-channel module with a slide, a portamento, vibrato, an arpeggio, a
// volume slide, a retrigger and a pattern break, rendered to a WAV whose
// bytes are pinned: faster rendering must not change one byte. Pinned again
// when the runtime became part of the program (its start-up starts the timer
// later) and when modplay's program became one for both hosts: the file now
// runs from the song's start to the tick its time is up, the program's module
// check comes before PlayerStart, and its marks are port writes inside the
// timer interrupt; each moves the card's writes inside their samples but no
// row or tick. Beside the hash, the text trace
// pinned/modplay_effects_trace.txt (each tick as --ticks prints it, the
// sound in 20 ms blocks) names the first tick and channel that moved;
// BRONTILE_REPIN=1 writes it anew (see tests/golden/golden_trace.h).
TEST_F(Modplay, RenderOfAModuleWithManyEffectsIsAsPinned) {
  ModuleBuilder b = SineModule("6CHN");
  b.SetSample(2, {.words = 1500, .volume = 48});
  b.SetSample(3, {.words = 400, .volume = 64, .loopStart = 100, .loopLength = 300});
  b.Song(2, 0, {0, 1});
  b.Cell(0, 0, 1, 2, 320, kPortamentoUp, 0x03);
  b.Cell(0, 0, 2, 3, 254, kVibrato, 0x46);
  b.Cell(0, 0, 3, 3, 170, kArpeggio, 0x37);
  b.Cell(0, 4, 4, 2, 640, kVolumeSlide, 0x0F).Cell(0, 8, 1, 0, 453, kTonePortamento, 0x08);
  b.Cell(0, 12, 5, 3, 339, kExtended, ExtendedParam(kRetrigger, 3));
  b.Cell(0, 16, 0, 1, 381, kSetVolume, 0x30).Cell(0, 20, 0, 0, 0, kPatternBreak, 0x00);
  b.Cell(1, 0, 2, 2, 226, kSetSpeed, 0x03).Cell(1, 2, 3, 1, 508, kVibratoVolumeSlide, 0x02);
  b.Cell(1, 6, 5, 0, 0, kExtended, ExtendedParam(kNoteCut, 2));
  std::string module = Write("effects.mod", b.Build());
  Outcome o = Run(module + " --wav " + dir_ + "/effects.wav --seconds 6 --ticks");
  ASSERT_EQ(o.exitCode, 0) << o.err;

  std::vector<std::string> trace;
  std::istringstream ticks(o.out);
  for (std::string line; std::getline(ticks, line);) trace.push_back("tick " + line);
  SF_INFO info;
  for (std::string& line : golden::SoundBlocks(ReadWav(dir_ + "/effects.wav", info), 882)) trace.push_back(line);
  const std::string path = MODPLAY_EFFECTS_TRACE;
  if (golden::Repinning()) {
    golden::WriteTrace(path, {"modplay --ticks and --wav of the many-effects module (tests/player/modplay_test.cpp).",
                              "tick MS, then PERIOD FREQ VOLUME for each channel; sound FIRST HASH: the hash of the",
                              "882 stereo frames from frame FIRST. Regenerate on purpose:",
                              "BRONTILE_REPIN=1 ctest --test-dir build -R RenderOfAModuleWithManyEffects"},
                       trace);
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_TRUE(golden::MatchesTrace(path, trace, [](const std::vector<std::string>& words, size_t i) {
    return "tick at " + words[1] + " ms: " + (i < 2 ? std::string("the line") : golden::ChannelValueName(i - 2));
  }));

  std::ifstream wav(dir_ + "/effects.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(wav)), {});
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  EXPECT_EQ(bytes.size(), 1058284u);
  EXPECT_EQ(hash, 0xe8a2361174cae887ull);
}

}  // namespace
