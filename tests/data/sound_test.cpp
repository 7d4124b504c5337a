// The show's song as a listener hears it: rendered by modplay through the
// same player and card, and measured with ffmpeg's EBU R 128 meter. The
// whole song sits at a broadcast-like loudness without reaching full scale
// or sitting off zero, the build and the chorus each lift it, and it sounds
// until the show ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/data/data_files.h"

namespace datacheck {
namespace {

struct Loudness {
  double integrated = 0;
  double truePeak = 0;
};

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

// The summary of ffmpeg's ebur128 filter over seconds from..to of a WAV.
Loudness Measure(const std::string& wav, double from, double to) {
  std::ostringstream command;
  command << "ffmpeg -hide_banner -nostats -i '" << wav << "' -af 'atrim=" << from << ":" << to
          << ",ebur128=peak=true' -f null - 2>&1";
  const std::string out = RunCommand(command.str());
  Loudness l;
  const size_t summary = out.rfind("Summary:");
  EXPECT_NE(summary, std::string::npos) << out;
  if (summary == std::string::npos) return l;
  const size_t i = out.find("I:", summary), p = out.find("Peak:", summary);
  EXPECT_NE(i, std::string::npos);
  EXPECT_NE(p, std::string::npos);
  if (i == std::string::npos || p == std::string::npos) return l;
  l.integrated = std::atof(out.c_str() + i + 2);
  l.truePeak = std::atof(out.c_str() + p + 5);
  return l;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("brontile_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    wav_ = (folder_ / "song.wav").string();
    const std::string rows = RunCommand("'" + kModplay + "' '" + kModuleFile + "' --wav '" + wav_ + "' --rows");
    // Each line: emulated milliseconds, order, row.
    std::istringstream lines(rows);
    double ms;
    int order, row;
    while (lines >> ms >> order >> row) {
      if (!orderStart_.count(order)) orderStart_[order] = ms / 1000;
      if (order == 6 && row == 16 && !logoLanded_) logoLanded_ = ms / 1000;
      if (order == 7 && row == 63) end_ = ms / 1000;
    }
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  // From the start of the first order named to the start of the one after
  // the last, as the song plays them.
  static Loudness Orders(int first, int last) {
    const double to = last == 7 ? end_ : orderStart_.at(last + 1);
    return Measure(wav_, orderStart_.at(first), to);
  }

  static inline std::filesystem::path folder_;
  static inline std::string wav_;
  static inline std::map<int, double> orderStart_;
  static inline double end_ = 0;
  static inline double logoLanded_ = 0;  // a bar into the chorus, as the second zoom ends
};

TEST_F(SoundTest, LoudnessAndPeakOfTheShowsSong) {
  ASSERT_EQ(orderStart_.size(), 8u);
  ASSERT_GT(end_, 0);
  // Up to order 7 row 63, where the show stops the song.
  const Loudness song = Measure(wav_, 0, end_);
  std::printf("song: %.1f LUFS, true peak %.1f dBFS\n", song.integrated, song.truePeak);
  EXPECT_GE(song.integrated, -17.0);
  EXPECT_LE(song.integrated, -15.0);
  EXPECT_LE(song.truePeak, -1.0);
  // No sample of the render at full scale.
  const std::vector<uint8_t> bytes = ReadFile(wav_);
  ASSERT_GT(bytes.size(), 44u);
  int clipped = 0;
  double sum[2] = {};
  const size_t last = 44 + size_t(end_ * 44100) * 4;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const int16_t v = int16_t(bytes[i] | bytes[i + 1] << 8);
    clipped += v == 32767 || v == -32768;
    if (i < last) sum[(i - 44) / 2 % 2] += v;
  }
  EXPECT_EQ(clipped, 0);
  // The mix's offset from zero, each side, under 0.1 % of full scale.
  for (double side : sum) EXPECT_LE(std::fabs(side / (end_ * 44100) / 32768), 0.001);
}

// Each part lifts above the one before: the build 2 LU above the verse, the
// chorus (the second zoom's bar, and what follows it up to the end) 2 LU
// above the build.
TEST_F(SoundTest, TheBuildAndTheChorusEachLiftTheSong) {
  ASSERT_EQ(orderStart_.size(), 8u);
  ASSERT_GT(logoLanded_, orderStart_.at(6));
  for (int o = 0; o < 8; ++o) std::printf("order %d: %.1f LUFS\n", o, Orders(o, o).integrated);
  const double build = Orders(5, 5).integrated;
  EXPECT_GE(build, Orders(2, 3).integrated + 2) << "the build over the verse";
  EXPECT_GE(Orders(6, 6).integrated, build + 2) << "the chorus over the build";
  EXPECT_GE(Measure(wav_, logoLanded_, end_).integrated, build + 2) << "the chorus after the logo lands";
}

// The song ends on a chord that still sounds when the show cuts it: its
// momentary loudness (400 ms) just before the last 0.2 s is well above
// silence.
TEST_F(SoundTest, TheLastChordSoundsUntilTheCut) {
  ASSERT_GT(end_, 1);
  EXPECT_GE(Measure(wav_, end_ - 0.6, end_ - 0.2).integrated, -40.0);
}

}  // namespace
}  // namespace datacheck
