// The generated module against what the player and the show need of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/data/data_files.h"
#include "tests/data/module_reader.h"

namespace datacheck {
namespace {

constexpr uint16_t kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

class ModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    auto read = ReadModule(ReadFile(kModuleFile), error);
    ASSERT_TRUE(read) << error;
    module_ = new Module(std::move(*read));
  }
  static void TearDownTestSuite() { delete module_; }
  static const Module& M() { return *module_; }

 private:
  static inline Module* module_ = nullptr;
};

TEST_F(ModuleTest, HeaderAndOrderList) {
  const Module& m = M();
  EXPECT_EQ(m.signature, "6CHN");
  EXPECT_EQ(m.channels, 6);
  // The show waits for order 7, so the song has at least 8 entries.
  EXPECT_GE(m.songLength, 8);
  EXPECT_LE(m.songLength, 128);
  EXPECT_LT(m.restart, m.songLength);
  EXPECT_EQ(ReadFile(kModuleFile).size(), m.expectedSize) << "bytes after the last sample";
  // Every order entry, played or not, counts towards the pattern count.
  for (int i = 0; i < 128; ++i) EXPECT_LT(m.orders[i], m.patternCount);
  std::set<int> played(m.orders.begin(), m.orders.begin() + m.songLength);
  EXPECT_EQ(int(played.size()), m.patternCount) << "patterns stored but never played";
}

TEST_F(ModuleTest, SampleHeadersAndLoops) {
  int used = 0;
  for (const ModuleSample& s : M().samples) {
    SCOPED_TRACE(s.name);
    if (s.length <= 4) continue;  // empty slot
    ++used;
    EXPECT_LT(s.length, 65536u);
    EXPECT_LE(s.volume, 64);
    EXPECT_EQ(s.finetune, 0);
    EXPECT_LE(s.loopStart + s.loopLength, s.length) << "loop ends past the sample";
    const bool looped = s.loopLength > 2;
    if (looped) {
      // The step across the loop seam is no bigger than a step inside the
      // loop: the join does not click.
      int largest = 0;
      for (uint32_t i = s.loopStart + 1; i < s.loopStart + s.loopLength; ++i)
        largest = std::max(largest, std::abs(s.data[i] - s.data[i - 1]));
      const int seam = std::abs(s.data[s.loopStart] - s.data[s.loopStart + s.loopLength - 1]);
      EXPECT_LE(seam, largest);
    } else {
      EXPECT_EQ(s.loopStart, 0u);
      EXPECT_EQ(s.loopLength, 2u) << "a one-shot sample has the one-word loop";
      // A voice that reaches the end keeps sounding the last byte.
      EXPECT_EQ(s.data.back(), 0) << "a one-shot sample must end in silence";
    }
  }
  EXPECT_GE(used, 8);
}

TEST_F(ModuleTest, CellsNameRealSamplesAndTablePeriods) {
  const Module& m = M();
  for (int p = 0; p < m.patternCount; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < m.channels; ++c) {
        const ModuleCell& cell = m.Cell(p, r, c);
        SCOPED_TRACE(testing::Message() << "pattern " << p << " row " << r << " channel " << c);
        if (cell.sample) {
          ASSERT_LE(cell.sample, 31);
          EXPECT_GT(m.samples[cell.sample - 1].length, 4u) << "an empty sample";
        }
        if (cell.period) {
          EXPECT_NE(std::find(std::begin(kPeriods), std::end(kPeriods), cell.period), std::end(kPeriods));
        }
      }
    }
  }
}

// Effect numbers, with effect E split by its sub-command (0xE0 + x).
std::set<int> EffectsUsed(const Module& m) {
  std::set<int> used;
  for (int i = 0; i < m.songLength; ++i) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < m.channels; ++c) {
        const ModuleCell& cell = m.Cell(m.orders[i], r, c);
        if (cell.effect == 0 && cell.param == 0) continue;
        used.insert(cell.effect == 0xE ? 0xE0 + (cell.param >> 4) : cell.effect);
      }
    }
  }
  return used;
}

TEST_F(ModuleTest, ShowsOffThePlayersEffects) {
  const std::set<int> used = EffectsUsed(M());
  const struct {
    int effect;
    const char* name;
  } kWanted[] = {{0x0, "arpeggio"},     {0x1, "slide up"},     {0x2, "slide down"}, {0x3, "tone portamento"},
                 {0x4, "vibrato"},      {0x9, "sample offset"}, {0xA, "volume slide"}, {0xE9, "retrigger"},
                 {0xEC, "note cut"},    {0xED, "note delay"},  {0xF, "speed or tempo"}};
  for (const auto& w : kWanted) EXPECT_TRUE(used.count(w.effect)) << w.name << " is never used";
}

// The song as the show sees it: row by row, the position GetOrder and GetRow
// report while the row plays, and its length.
struct PlayedRow {
  int order, row;                // what is playing
  int shownOrder, shownRow;      // what the player reports meanwhile
  double start, milliseconds;
};

std::vector<PlayedRow> Walk(const Module& m, int rows) {
  std::vector<PlayedRow> out;
  int orderPos = 0, row = 64, speed = 6, rate = 50, breakRow = 0, pattern = 0;
  double time = 0;
  while (int(out.size()) < rows) {
    if (row >= 64) {
      if (orderPos >= m.songLength) orderPos = m.restart < 0x78 ? m.restart : 0;
      pattern = m.orders[orderPos];
      row = breakRow;
      breakRow = 0;
      ++orderPos;
    }
    const int current = row;
    PlayedRow played{orderPos - 1, current, 0, 0, time, 0};
    for (int c = 0; c < m.channels; ++c) {
      const ModuleCell& cell = m.Cell(pattern, current, c);
      if (cell.effect == 0xF && cell.param) {
        if (cell.param < 0x20) speed = cell.param;
        else rate = 2 * cell.param / 5;
      } else if (cell.effect == 0xB) {
        orderPos = cell.param;
        row = 63;
      } else if (cell.effect == 0xD) {
        const int p = std::min<int>(cell.param, 0x63);
        breakRow = std::min(63, (p >> 4) * 10 + (p & 15));
        row = 63;
      }
    }
    ++row;
    played.shownOrder = (orderPos - 1) & 0xFF;
    played.shownRow = (row - 1) & 0xFF;
    played.milliseconds = speed * 1000.0 / rate;
    time += played.milliseconds;
    out.push_back(played);
  }
  return out;
}

TEST_F(ModuleTest, ReachesTheShowsPositionsWithTimeForItsScenes) {
  const std::vector<PlayedRow> rows = Walk(M(), 4096);
  const struct {
    int order, row;
    double leadMilliseconds;  // what the show does before it waits for this position
  } kPoints[] = {{2, 0, 3650 + 2000}, {4, 0, 1770 + 1000}, {6, 0, 3650 + 1000}, {7, 63, 1770 + 1000}};
  size_t at = 0;
  double previous = 0;
  for (const auto& point : kPoints) {
    SCOPED_TRACE(testing::Message() << "position (" << point.order << ", " << point.row << ")");
    while (at < rows.size() && !(rows[at].shownOrder == point.order && rows[at].shownRow == point.row)) ++at;
    ASSERT_LT(at, rows.size()) << "never reported";
    // Reported because it really plays, not through a jump or break.
    EXPECT_EQ(rows[at].order, point.order);
    EXPECT_EQ(rows[at].row, point.row);
    EXPECT_GE(rows[at].start - previous, point.leadMilliseconds) << "too soon after the one before";
    previous = rows[at].start;
    // The show samples the position once per 14.3 ms frame.
    for (size_t i = 0; i <= at; ++i) ASSERT_GE(rows[i].milliseconds, 15.0) << "row " << i << " too short";
  }
  // About a minute of music up to the end of the show.
  EXPECT_GT(previous, 45000);
  EXPECT_LT(previous, 90000);
}

}  // namespace
}  // namespace datacheck
