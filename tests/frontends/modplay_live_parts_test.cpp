// The parts of modplay's live play that need no device: the keys read from
// a terminal's bytes, the status line fitted to a width and its clock across
// a start at another order, and the way through a list of files.
#include <gtest/gtest.h>

#include "frontends/modplay/file_walk.h"
#include "frontends/modplay/key_reader.h"
#include "frontends/modplay/status_line.h"
#include "frontends/modplay/terminal.h"

namespace {

using modplay::Key;
using modplay::KeyPress;

TEST(ModplayKeys, EscapeSequencesAreReadWholeAndOnlyPlainArrowsMoveTheSong) {
  struct Case {
    std::string bytes;
    std::vector<KeyPress> keys;
    std::string left;  // what waits for more bytes
  };
  const std::vector<Case> cases = {
      {" 3q", {{Key::kPause}, {Key::kMute, 2}, {Key::kQuit}}, ""},
      {"\x1b[C\x1b[D", {{Key::kNextOrder}, {Key::kPreviousOrder}}, ""},
      {"\x1bOC\x1bOD", {{Key::kNextOrder}, {Key::kPreviousOrder}}, ""},  // application mode
      {"\x1b[1;5C", {}, ""},                                          // Ctrl-right
      {"\x1b[1;2D", {}, ""},                                          // Shift-left
      {"\x1b[15~", {}, ""},                                           // F5
      {"\x1b[24~5", {{Key::kMute, 4}}, ""},                           // F12, then a real 5
      {"\x1bOP", {}, ""},                                             // F1
      {"\x1b[200~", {}, ""},                                          // the start of a paste
      {"\x1b]11;rgb:0000/0000/0000\x07" "1", {{Key::kMute, 0}}, ""},  // a terminal's answer, to BEL
      {"\x1bP1$r0m\x1b\\" "2", {{Key::kMute, 1}}, ""},               // one to ST
      {"\x1b" "3", {}, ""},                                           // Alt-3
      {"9 0", {{Key::kPause}}, ""},                                   // no channel 9 or 0
      {"4\x1b", {{Key::kMute, 3}}, "\x1b"},                           // Escape, or a sequence to come
      {"\x1b[1;5", {}, "\x1b[1;5"},
      {"\x1bO", {}, "\x1bO"},
      {"\x1b]11;rgb", {}, "\x1b]11;rgb"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(modplay::TakeKeys(bytes), c.keys) << testing::PrintToString(c.bytes);
    EXPECT_EQ(bytes, c.left) << testing::PrintToString(c.bytes);
  }
}

TEST(ModplayKeys, ASequenceSplitAcrossReadsIsOneKey) {
  std::string bytes = "\x1b[1";
  EXPECT_TRUE(modplay::TakeKeys(bytes).empty());
  bytes += ";5C";
  EXPECT_TRUE(modplay::TakeKeys(bytes).empty()) << "Ctrl-right, not a 5";
  EXPECT_EQ(bytes, "");
  bytes += "\x1b[";
  EXPECT_TRUE(modplay::TakeKeys(bytes).empty());
  bytes += "C";
  EXPECT_EQ(modplay::TakeKeys(bytes), std::vector<KeyPress>{{Key::kNextOrder}});
}

module_info::ModuleLayout EightChannelLayout() {
  module_info::ModuleLayout layout;
  layout.channels = 8;
  layout.songLength = 12;
  layout.orders[3] = 5;
  return layout;
}

modplay::SongEvent Row(uint32_t ms, uint8_t order, uint8_t row) {
  modplay::SongEvent e{modplay::SongEvent::kRow, 0};
  e.ms = ms;
  e.order = order;
  e.row = row;
  return e;
}

modplay::SongEvent Tick(uint32_t ms, std::vector<uint16_t> volumes) {
  modplay::SongEvent e{modplay::SongEvent::kTick, 0};
  e.ms = ms;
  for (uint16_t v : volumes) e.channels.push_back({428, 500, v});
  return e;
}

modplay::SongTimes Times(uint64_t lengthMs, std::vector<std::pair<int, uint32_t>> starts) {
  modplay::SongTimes times;
  times.length = (lengthMs * 1193182 + 999) / 1000;
  times.orderStarts.fill(modplay::SongLengthPass::kNotReached);
  for (auto [order, ms] : starts) times.orderStarts[size_t(order)] = ms;
  return times;
}

// Paused at 1:02 of 3:25 with eight channels, one muted: the line keeps the
// time, the pause, the channels and the volume longest, and never passes
// the width it is given.
TEST(ModplayStatusLine, FitsTheWidthLeavingOutTheLeastUsefulFieldsFirst) {
  modplay::StatusLine status(EightChannelLayout());
  status.Know(Times(205000, {}), false);
  status.See({Row(62040, 3, 17), Tick(62040, {63, 55, 48, 40, 32, 24, 8, 0})});
  modplay::Controls controls{.paused = true, .muted = 1u << 2, .volumePercent = 110};
  struct Case {
    size_t columns;
    std::string line;
  };
  const std::vector<Case> cases = {
      {200, "1:02 / 3:25  order 3/12  pattern 5  row 17  speed 6 tempo 125  █▇m▆▅▄▂·  vol 110%  [paused]"},
      {79, "1:02 / 3:25  order 3/12  pattern 5  row 17  █▇m▆▅▄▂·  vol 110%  [paused]"},
      {65, "1:02 / 3:25  order 3/12  row 17  █▇m▆▅▄▂·  vol 110%  [paused]"},
      {60, "1:02 / 3:25  order 3/12  █▇m▆▅▄▂·  vol 110%  [paused]"},
      {50, "1:02 / 3:25  █▇m▆▅▄▂·  vol 110%  [paused]"},
      {40, "1:02 / 3:25  █▇m▆▅▄▂·  [paused]"},
      {30, "1:02 / 3:25  [paused]"},
      {20, "1:02 / 3:25"},
      {6, "1:02 /"},
  };
  for (const Case& c : cases) {
    std::string line = status.Text(controls, c.columns);
    EXPECT_EQ(line, c.line) << c.columns << " columns";
    EXPECT_LE(modplay::Columns(line), c.columns);
  }
}

TEST(ModplayStatusLine, ShowsWhatIsNotKnownAndASongWithoutEnd) {
  modplay::StatusLine status(EightChannelLayout());
  status.See({Row(1500, 0, 2)});
  EXPECT_EQ(status.Text({}, 12), "0:01 / ?");
  status.Know(Times(36000, {}), true);
  EXPECT_EQ(status.Text({}, 12), "0:01 / ∞");
}

// Each start at another order runs the program anew, its clock from 0: the
// elapsed time is where the song reaches that order, as the length pass
// found it, or goes on from where it was for an order the pass never reached.
TEST(ModplayStatusLine, ElapsedTimeFollowsAStartAtAnotherOrder) {
  modplay::StatusLine status(EightChannelLayout());
  status.Know(Times(23061, {{0, 21}, {1, 7701}, {2, 15381}}), false);
  status.See({Row(21, 0, 0), Row(3861, 0, 32)});
  EXPECT_EQ(status.ElapsedMs(), 3861u);

  status.StartAgainAt(2);
  EXPECT_EQ(status.ElapsedMs(), 15381u) << "at once, before the new run's first row";
  status.See({Row(21, 2, 0), Row(141, 2, 1)});
  EXPECT_EQ(status.ElapsedMs(), 15501u);
  EXPECT_EQ(status.Text({}, 12), "0:15 / 0:23");

  status.StartAgainAt(1);
  status.See({Row(21, 1, 0)});
  EXPECT_EQ(status.ElapsedMs(), 7701u);

  status.See({Row(1221, 1, 10)});
  status.StartAgainAt(7);  // never reached in the pass
  status.See({Row(21, 7, 0), Row(141, 7, 1)});
  EXPECT_EQ(status.ElapsedMs(), 8901u + 120u);
}

TEST(ModplayStatusLine, KeyHelpFitsANarrowTerminal) {
  for (const std::string& line : modplay::KeyHelp()) EXPECT_LE(modplay::Columns(line), 60u) << line;
}

// Files 0..4, of which 1 and 3 do not play: each step and the files the
// walk goes to, in turn.
TEST(ModplayFileWalk, RefusedFilesArePassedOverInTheDirectionOfTravel) {
  using modplay::FileStep;
  const std::vector<bool> plays = {true, false, true, false, true};
  struct Case {
    const char* keys;  // per file that plays: n next, p previous, q quit, e its end
    std::vector<size_t> visited;
    bool quit;
  };
  const std::vector<Case> cases = {
      {"eee", {0, 1, 2, 3, 4}, false},
      {"nnpq", {0, 1, 2, 3, 4, 3, 2}, true},  // back from 4 past 3 to 2
      {"npq", {0, 1, 2, 1, 0}, true},         // back from 2 past 1 to 0
      {"ppe", {0, 0, 0, 1, 2, 3, 4}, false},  // p on the first file plays it again
      {"nq", {0, 1, 2}, true},
  };
  for (const Case& c : cases) {
    modplay::FileWalk walk(plays.size());
    std::vector<size_t> visited;
    const char* key = c.keys;
    while (!walk.Over() && visited.size() < 20) {
      visited.push_back(walk.At());
      if (!plays[walk.At()]) {
        walk.After(FileStep::kNext, false);
        continue;
      }
      char k = *key ? *key++ : 'e';
      walk.After(k == 'p' ? FileStep::kPrevious : k == 'q' ? FileStep::kQuit : FileStep::kNext, true);
    }
    EXPECT_EQ(visited, c.visited) << c.keys;
    EXPECT_EQ(walk.Quit(), c.quit) << c.keys;
  }
}

// With nothing playable before it, a step back from the first playable
// file plays it again rather than ending the list.
TEST(ModplayFileWalk, BackFromTheFirstPlayableFileWithOnlyRefusalsBefore) {
  using modplay::FileStep;
  modplay::FileWalk walk(3);  // 0 does not play
  walk.After(FileStep::kNext, false);
  ASSERT_EQ(walk.At(), 1u);
  walk.After(FileStep::kPrevious, true);
  ASSERT_EQ(walk.At(), 0u);
  walk.After(FileStep::kNext, false);
  EXPECT_EQ(walk.At(), 1u);
  EXPECT_FALSE(walk.Over());
}

}  // namespace
