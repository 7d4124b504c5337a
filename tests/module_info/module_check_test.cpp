// The module check and description, on files made here and on the modules
// of the test corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "frontends/module_info/info_text.h"
#include "frontends/module_info/module_check.h"
#include "frontends/module_info/unplayed_effects.h"
#include "formats/protracker_effects.h"
#include "test_support.h"
#include "tests/module_info/module_cases.h"
#include "tests/show/show_fixture.h"

namespace {

using module_info::CheckModule;
using module_info::ModuleCheck;
using player_test::ModuleBuilder;
using namespace protracker;  // the effects by name

// Holds the check to the whole table, then pins the full wording of one warning.
TEST(ModuleCheck, TellsModulesFromWhatTheyAreNot) {
  for (const module_cases::ModuleCase& c : module_cases::ModuleCases()) {
    SCOPED_TRACE(c.what);
    ModuleCheck check = CheckModule(c.bytes);
    EXPECT_EQ(check.refusal, c.refusal);
    // A layout must be there exactly when the expected refusal is the empty string, whose first
    // character is the closing zero.
    EXPECT_EQ(check.layout.has_value(), *c.refusal == 0);
    if (check.layout) {
      EXPECT_EQ(check.layout->channels, c.channels);
    }
    EXPECT_EQ(check.missingSampleBytes, c.missing);
    EXPECT_EQ(check.warning.empty(), c.missing == 0) << check.warning;
  }
  // Kept in a variable because the iterator found below points into it.
  std::vector<module_cases::ModuleCase> cases = module_cases::ModuleCases();
  // Comparing with a std::string compares the characters; two plain char pointers would compare
  // addresses.
  auto cut = std::find_if(cases.begin(), cases.end(), [](const auto& c) { return c.file == std::string("short.mod"); });
  ASSERT_NE(cut, cases.end());
  // The sample is 2,000 words, or 4,000 bytes, and the cut leaves 2,800 of them.
  EXPECT_EQ(CheckModule(cut->bytes).warning, "the sample data is cut short: 1,200 of 4,000 bytes are missing");
}

// A file that cannot be opened gives an empty vector, which the check refuses as an empty file, so
// the test still fails under that file's name.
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
  // Two entries are fixed, so the directory must supply at least six; an empty one would otherwise
  // pass unnoticed.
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
  // Lengths and loops are given in words but described in bytes: 2,000 becomes 4,000, and the loop
  // 100 and 900 becomes 200+1,800. Finetune is a signed four-bit number, so 0x0E is 14 - 16 = -2.
  b.SetSample(1, {.words = 2000, .finetune = 0x0E, .volume = 48, .loopStart = 100, .loopLength = 900});
  b.SetSample(3, {.words = 10, .finetune = 3, .volume = 64});
  // The song is three orders long, so entry 3 lies past its end: pattern 2 is in the file and
  // counts among its patterns, but is never played.
  b.Song(3, 0x7F, {0, 1, 0}).Order(3, 2);
  // Pattern 0 is played twice, yet its cells count once: its two loop cells and the one in pattern
  // 1 make 3, not 5. The loop's start, with parameter 0, counts as well.
  b.Cell(0, 0, 0, 1, 428, kExtended, ExtendedParam(kPatternLoop, 0));
  b.Cell(0, 8, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 3));
  b.Cell(0, 9, 5, 0, 0, kTremolo, 0x44);
  b.Cell(1, 3, 2, 0, 0, kExtended, ExtendedParam(kPatternDelay, 2));
  b.Cell(1, 4, 3, 0, 0, kExtended, ExtendedParam(kPatternLoop, 5));
  b.Cell(1, 5, 3, 0, 0, kSetPanning, 0x80);
  b.Cell(1, 6, 1, 0, 0, kExtended, ExtendedParam(kFinePortamentoUp, 2));
  b.Cell(1, 7, 1, 0, 0, kExtended, ExtendedParam(kFineVolumeUp, 1));  // fine slide and fine volume: played
  // Were this pattern counted, the pattern loop line would read 4 cells.
  b.Cell(2, 0, 0, 0, 0, kExtended, ExtendedParam(kPatternLoop, 1));
  b.Cell(2, 1, 0, 0, 0, kExtended, ExtendedParam(kInvertLoop, 1));
  std::vector<uint8_t> bytes = b.Build();
  ModuleCheck check = CheckModule(bytes);
  // Must stop the test here on failure, since the layout is dereferenced below.
  ASSERT_TRUE(check.layout) << check.refusal;
  // The effect lines go by effect number, not by where the cells stand: 7xy comes first although a
  // pattern loop is met before it.
  std::vector<std::string> expected = {
      "title: test song",
      "format: 6CHN, 6 channels, 31 samples",
      "played: as the show's player plays it (--protracker: as ProTracker 2.3 does)",
      "orders: 3, patterns: 3",
      "samples:",
      "   1                          length   4,000  loop 200+1,800        volume 48  finetune -2",
      "   3                          length      20  loop none             volume 64  finetune +3",
      "7xy tremolo: 1 cell \u2014 ignored by this player; the volume does not waver",
      "8xx panning: 1 cell \u2014 ignored by this player; the channels keep the card's pans",
      "E6x pattern loop: 3 cells \u2014 ignored by this player; the song is shorter than in ProTracker",
      "EEx pattern delay: 1 cell \u2014 ignored by this player; the song is shorter than in ProTracker",
  };
  // The whole list is compared, so a line too many, such as one for the fine slide, fails as well.
  EXPECT_EQ(module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout)), expected);
}

}  // namespace
