// The module check and description, on files made here and on the modules
// of the test corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "frontends/module_info/info_text.h"
#include "frontends/module_info/module_check.h"
#include "frontends/module_info/unplayed_effects.h"
#include "test_support.h"
#include "tests/show/show_fixture.h"

namespace {

using module_info::CheckModule;
using module_info::ModuleCheck;
using player_test::ModuleBuilder;

std::vector<uint8_t> Bytes(const std::string& text, size_t size = 0) {
  std::vector<uint8_t> b(text.begin(), text.end());
  if (b.size() < size) b.resize(size, 0);
  return b;
}

std::vector<uint8_t> Junk(size_t size) {
  std::mt19937 random(18);
  std::vector<uint8_t> b(size);
  for (uint8_t& x : b) x = uint8_t(random());
  return b;
}

std::vector<uint8_t> Text() {
  std::string line = "Hello, this file is text that someone named with .mod at the end.\n";
  std::string text;
  while (text.size() < 3000) text += line;
  return Bytes(text);
}

// Headers of the other trackers' formats as their files begin.
std::vector<uint8_t> Xm() { return Bytes("Extended Module: a song\x1a" "FastTracker v2.00   \x04\x01", 4000); }
std::vector<uint8_t> S3m() {
  std::vector<uint8_t> b = Bytes("a song", 4000);
  b[28] = 0x1A, b[29] = 16;
  std::copy_n("SCRM", 4, b.begin() + 44);
  return b;
}
std::vector<uint8_t> It() { return Bytes("IMPMa song", 4000); }

// A module with a long sample: 4,000 bytes of sample data after the patterns.
ModuleBuilder LongSample(const std::string& signature = "M.K.") {
  ModuleBuilder b(signature);
  b.SetSample(1, {.words = 2000, .volume = 64});
  b.Cell(0, 0, 0, 1, 428);
  return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> Fifteen(uint8_t volume, uint8_t songLength) {
  ModuleBuilder b("");
  b.SetSample(1, {.words = 100, .volume = volume});
  b.Song(songLength, 0x78, {0});
  return b.Build();
}

std::vector<uint8_t> TwoWordSample() {
  ModuleBuilder b = LongSample();
  b.SetSample(2, {.words = 2, .volume = 64});
  return b.Build();
}

TEST(ModuleCheck, TellsModulesFromWhatTheyAreNot) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* refusal;  // empty: plays
    int channels;
    uint64_t missing;
  };
  const Case cases[] = {
      {"empty", {}, "empty file", 0, 0},
      {"random bytes", Junk(5000), "not a ProTracker module (unknown data)", 0, 0},
      {"text", Text(), "not a ProTracker module (text)", 0, 0},
      {"XM", Xm(), "not a ProTracker module (an XM module)", 0, 0},
      {"S3M", S3m(), "not a ProTracker module (an S3M module)", 0, 0},
      {"IT", It(), "not a ProTracker module (an IT module)", 0, 0},
      {"the first 600 bytes", Cut(LongSample().Build(), 600), "600 bytes, the header needs 1,084", 0, 0},
      {"cut in the patterns", Cut(LongSample().Build(), 1500), "1,500 bytes, the header and patterns need 2,108", 0, 0},
      {"a signature the player does not know", LongSample("M!K!").Build(),
       "a module signed M!K!, which this player does not know (it reads M.K., FLT4, 6CHN, 8CHN and OCTA)", 0, 0},
      {"15 samples with a volume above 64", Fifteen(65, 1), "not a ProTracker module (unknown data)", 0, 0},
      {"15 samples with no song", Fifteen(64, 0), "not a ProTracker module (unknown data)", 0, 0},
      {"15 samples", Fifteen(64, 1), "", 4, 0},
      {"M.K.", LongSample().Build(), "", 4, 0},
      {"FLT4", LongSample("FLT4").Build(), "", 4, 0},
      {"6CHN", LongSample("6CHN").Build(), "", 6, 0},
      {"8CHN", LongSample("8CHN").Build(), "", 8, 0},
      {"OCTA", LongSample("OCTA").Build(), "", 8, 0},
      {"a sample of two words, which the loader does not read", TwoWordSample(), "", 4, 0},
      {"sample data cut short", Cut(LongSample().Build(), 1084 + 1024 + 2800), "", 4, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleCheck check = CheckModule(c.bytes);
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.layout.has_value(), *c.refusal == 0);
    if (check.layout) {
      EXPECT_EQ(check.layout->channels, c.channels);
    }
    EXPECT_EQ(check.missingSampleBytes, c.missing);
    EXPECT_EQ(check.warning.empty(), c.missing == 0) << check.warning;
  }
  EXPECT_EQ(CheckModule(Cut(LongSample().Build(), 1084 + 1024 + 2800)).warning,
            "the sample data is cut short: 1,200 of 4,000 bytes are missing");
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ModuleCheck, PlaysEveryModuleOfTheTestCorpus) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> corpus = {
      {"the show's fixture", show_test::FixtureModule()},
      {"brontile.mod", ReadFile(std::filesystem::path(BRONTILE_DATA_DIR) / "brontile.mod")}};
  for (const auto& entry : std::filesystem::directory_iterator(BRONTILE_BENCH_MODULES_DIR))
    corpus.push_back({entry.path().filename().string(), ReadFile(entry.path())});
  ASSERT_GE(corpus.size(), 8u);
  for (const auto& [name, bytes] : corpus) {
    ModuleCheck check = CheckModule(bytes);
    EXPECT_TRUE(check.layout.has_value()) << name << ": " << check.refusal;
    EXPECT_EQ(check.warning, "") << name;
  }
}

// Pattern 0 and 1 are in the order list, pattern 2 is not: its cells do not count.
TEST(ModuleInfo, DescribesTheModuleAndTheEffectsThisPlayerPassesOver) {
  ModuleBuilder b("6CHN");
  b.SetSample(1, {.words = 2000, .finetune = 0x0E, .volume = 48, .loopStart = 100, .loopLength = 900});
  b.SetSample(3, {.words = 10, .finetune = 3, .volume = 64});
  b.Song(3, 0x7F, {0, 1, 0}).Order(3, 2);
  b.Cell(0, 0, 0, 1, 428, 0xE, 0x60).Cell(0, 8, 0, 0, 0, 0xE, 0x63).Cell(0, 9, 5, 0, 0, 0x7, 0x44);
  b.Cell(1, 3, 2, 0, 0, 0xE, 0xE2).Cell(1, 4, 3, 0, 0, 0xE, 0x65).Cell(1, 5, 3, 0, 0, 0x8, 0x80);
  b.Cell(1, 6, 1, 0, 0, 0xE, 0x12).Cell(1, 7, 1, 0, 0, 0xE, 0xA1);  // fine slide and fine volume: played
  b.Cell(2, 0, 0, 0, 0, 0xE, 0x61).Cell(2, 1, 0, 0, 0, 0xE, 0xF1);
  std::vector<uint8_t> bytes = b.Build();
  ModuleCheck check = CheckModule(bytes);
  ASSERT_TRUE(check.layout) << check.refusal;
  std::vector<std::string> expected = {
      "title: test song",
      "format: 6CHN, 6 channels, 31 samples",
      "orders: 3, patterns: 3",
      "samples:",
      "   1                          length   4,000  loop 200+1,800        volume 48  finetune -2",
      "   3                          length      20  loop none             volume 64  finetune +3",
      "7xy tremolo: 1 cell \u2014 ignored by this player; the volume does not waver",
      "8xx panning: 1 cell \u2014 ignored by this player; the channels keep the card's pans",
      "E6x pattern loop: 3 cells \u2014 ignored by this player; the song is shorter than in ProTracker",
      "EEx pattern delay: 1 cell \u2014 ignored by this player; the song is shorter than in ProTracker",
  };
  EXPECT_EQ(module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout)), expected);
}

}  // namespace
