// The generated module against what the player and the show need of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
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
      // The card interpolates from the loop's last byte into a copy of that
      // byte, not into the loop's first: only equal bytes make that the
      // step the loop would take, so a short loop does not buzz.
      EXPECT_EQ(s.loopStart + s.loopLength, s.length) << "the loop must end with the sample";
      EXPECT_EQ(seam, 0) << "the loop's last byte does not continue into its first";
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
                 {0xEC, "note cut"},    {0xED, "note delay"},  {0xF, "speed or tempo"},
                 {0xD, "pattern break"}};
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
}

size_t RowAt(const std::vector<PlayedRow>& rows, int order, int row) {
  size_t at = 0;
  while (at < rows.size() && !(rows[at].order == order && rows[at].row == row)) ++at;
  EXPECT_LT(at, rows.size()) << "order " << order << " row " << row << " never plays";
  return at;
}

// The lead's notes as (row since the song began, period), on the channel
// that plays the lead sample most.
std::vector<std::pair<size_t, int>> LeadNotes(const Module& m, const std::vector<PlayedRow>& rows, size_t end) {
  int lead = 0;
  for (int i = 0; i < 31; ++i)
    if (m.samples[i].name == "lead") lead = i + 1;
  EXPECT_NE(lead, 0) << "no sample named lead";
  std::vector<std::vector<std::pair<size_t, int>>> notes(m.channels);
  for (size_t i = 0; i < end; ++i) {
    for (int c = 0; c < m.channels; ++c) {
      const ModuleCell& cell = m.Cell(m.orders[rows[i].order], rows[i].row, c);
      if (cell.sample == lead && cell.period) notes[c].push_back({i, cell.period});
    }
  }
  return *std::max_element(notes.begin(), notes.end(),
                           [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

// The song has a hook: a two-bar phrase of the lead that the verse plays
// and the chorus plays again, note for note and in the same rhythm.
TEST_F(ModuleTest, TheLeadsHookReturnsInTheChorus) {
  const Module& m = M();
  const std::vector<PlayedRow> rows = Walk(m, 4096);
  const size_t end = RowAt(rows, 7, 63);
  const auto notes = LeadNotes(m, rows, end);
  // The phrase of the two bars from row `start`, timed from there.
  const auto phrase = [&](size_t start) {
    std::vector<std::pair<size_t, int>> p;
    for (const auto& [row, period] : notes)
      if (row >= start && row < start + 32) p.push_back({row - start, period});
    return p;
  };
  int found = 0;
  for (const auto& [verse, period] : notes) {
    if (verse < RowAt(rows, 2, 0) || verse >= RowAt(rows, 4, 0)) continue;
    const auto hook = phrase(verse);
    if (hook.size() < 6) continue;
    int inChorus = 0;
    for (size_t bar = RowAt(rows, 6, 0); bar + 32 <= end; ++bar) inChorus += phrase(bar) == hook;
    found = std::max(found, inChorus);
  }
  EXPECT_GE(found, 1) << "times the chorus plays a two-bar phrase of the verse's lead";
}

// Every loop averages zero: a loop that sits off zero puts a constant offset
// into the mix for as long as its note sounds.
TEST_F(ModuleTest, LoopsAverageZero) {
  int loops = 0;
  for (const ModuleSample& s : M().samples) {
    if (s.length <= 4 || s.loopLength <= 2) continue;
    ++loops;
    double sum = 0;
    for (uint32_t i = s.loopStart; i < s.loopStart + s.loopLength; ++i) sum += s.data[i];
    EXPECT_LE(std::fabs(sum / s.loopLength), 0.1) << s.name << ": mean of the loop in sample steps";
  }
  EXPECT_GE(loops, 6);
}

// A note cut stops the voice where it stands and holds the level it had; it
// must be followed at once by a note on the same channel, whose start ramps
// that level away, so no level is left hanging.
TEST_F(ModuleTest, NoteCutsAreFollowedAtOnceByANote) {
  const Module& m = M();
  const std::vector<PlayedRow> rows = Walk(m, 1024);
  int cuts = 0;
  for (size_t i = 0; i + 1 < rows.size() && rows[i].order < m.songLength; ++i) {
    if (rows[i].order == 7 && rows[i].row == 63) break;
    for (int c = 0; c < m.channels; ++c) {
      const ModuleCell& cell = m.Cell(m.orders[rows[i].order], rows[i].row, c);
      if (cell.effect != 0xE || (cell.param >> 4) != 0xC) continue;
      ++cuts;
      SCOPED_TRACE(testing::Message() << "order " << rows[i].order << " row " << rows[i].row << " channel " << c);
      const ModuleCell& next = m.Cell(m.orders[rows[i + 1].order], rows[i + 1].row, c);
      EXPECT_TRUE(next.sample && next.period) << "a cut leaves the voice's level hanging";
    }
  }
  EXPECT_GT(cuts, 0);
}

// The fundamental of a looped sample, in cycles per sample: the
// power-weighted mean frequency of the loop's strongest cluster of partials
// (a detuned pair or a chord's root with its chorus). The loop holds whole
// cycles, so every partial falls on a bin of its discrete Fourier transform.
double LoopFundamental(const ModuleSample& s) {
  const int length = int(s.loopLength);
  const int highest = length / 8;
  std::vector<double> power(highest + 3, 0.0);
  for (int bin = 1; bin <= highest + 2; ++bin) {
    // Goertzel's recurrence for one bin.
    const double w = 2 * std::cos(2 * M_PI * bin / length);
    double a = 0, b = 0;
    for (int i = 0; i < length; ++i) {
      const double next = s.data[s.loopStart + i] + w * a - b;
      b = a;
      a = next;
    }
    power[bin] = a * a + b * b - w * a * b;
  }
  const int strongest = int(std::max_element(power.begin() + 1, power.begin() + highest) - power.begin());
  double sum = 0, weight = 0;
  for (int bin = std::max(1, strongest - 2); bin <= strongest + 2; ++bin) {
    sum += bin * power[bin];
    weight += power[bin];
  }
  return sum / weight / length;
}

// The card's rate for a period: the player's frequency control (the rate
// the period stands for, in units of 43 Hz, rounded), of which the card
// steps (value >> 1) / 512 samples each 44,100 Hz frame.
double CardRate(int period) {
  const uint32_t hertz = 3579364 / period;
  const uint32_t control = (hertz * 100) / 4300 + ((hertz * 100) % 4300 >= 2150 ? 1 : 0);
  return (control >> 1) * 44100.0 / 512;
}

// Every note a melodic sample sounds, as the card plays it, within 6 cents
// of equal temperament at A = 440: pattern notes and the arpeggio's steps.
TEST_F(ModuleTest, SustainedNotesAreInTuneAsTheCardPlaysThem) {
  const Module& m = M();
  std::map<int, std::set<int>> notes;  // sample -> note indexes
  const std::vector<PlayedRow> rows = Walk(m, 1024);
  for (const PlayedRow& r : rows) {
    if (r.order == 7 && r.row == 63) break;
    for (int c = 0; c < m.channels; ++c) {
      const ModuleCell& cell = m.Cell(m.orders[r.order], r.row, c);
      if (!cell.sample || !cell.period) continue;
      const int note = int(std::find(std::begin(kPeriods), std::end(kPeriods), cell.period) - std::begin(kPeriods));
      notes[cell.sample].insert(note);
      if (cell.effect == 0 && cell.param)
        for (int step : {cell.param >> 4, cell.param & 15}) notes[cell.sample].insert(std::min(35, note + step));
    }
  }
  int melodic = 0;
  for (const auto& [sample, played] : notes) {
    const ModuleSample& s = m.samples[sample - 1];
    // Drums are played at one note; a looped sample at several is a tone.
    if (s.loopLength <= 2 || played.size() < 2) continue;
    ++melodic;
    SCOPED_TRACE(s.name);
    const double fundamental = LoopFundamental(s);
    double low = 1e9, high = -1e9;
    for (int note : played) {
      const double hertz = CardRate(kPeriods[note]) * fundamental;
      const double midi = 69 + 12 * std::log2(hertz / 440);
      const double cents = 100 * (midi - std::floor(midi + 0.5));
      low = std::min(low, cents);
      high = std::max(high, cents);
      EXPECT_LE(std::fabs(cents), 6.0) << "note index " << note << " at " << hertz << " Hz";
    }
    std::printf("%-12s %2zu notes, %+5.1f .. %+5.1f cents\n", s.name.c_str(), played.size(), low, high);
  }
  EXPECT_GE(melodic, 5);
}

}  // namespace
}  // namespace datacheck
