// The scenario modules of ProTracker's way of playing, one behaviour of its
// row sequencing each, with the row timelines worked out by hand from
// ProTracker 2.3's replay rules (not from this player's code): for
// modplay --protracker's own tests and for the check against the peers.
// Times: a tick lasts 2.5 / tempo s (20 ms at 125), the song's first tick
// falls 20 ms after the start (the 21st interrupt of 1,193 PIT clocks), and
// modplay reports the ms of the first interrupt at or after each exact
// moment, which for the whole milliseconds below is that millisecond.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "player/effect.h"
#include "tests/player/test_support.h"

namespace player_test {

// A module with one looped sample of 32 words (a square wave), a note of it
// at the first row, and the cells a scenario fills in.
inline ModuleBuilder ScenarioSong(const std::string& signature = "M.K.") {
  ModuleBuilder b(signature);
  std::vector<uint8_t> square(64);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 0x40 : 0xC0;
  b.SetSample(1, {.words = 32, .volume = 64, .loopStart = 0, .loopLength = 32, .data = square});
  b.SetSample(2, {.words = 32, .finetune = 7, .volume = 32, .loopStart = 0, .loopLength = 32, .data = square});
  return b;
}

struct RowScenario {
  const char* name;  // a word or two, also a test name's part
  std::function<void(ModuleBuilder&)> cells;
  std::string options;                // modplay's, besides --rows
  std::vector<std::vector<long>> rows;  // ms order row
  ModuleBuilder Module() const {
    ModuleBuilder b = ScenarioSong();
    b.Cell(0, 0, 0, 1, 428);
    cells(b);
    return b;
  }
};

inline void PrintTo(const RowScenario& s, std::ostream* out) { *out << s.name; }

inline const std::vector<RowScenario>& RowScenarios() {
  using namespace player;
  static const std::vector<RowScenario> scenarios = {
      // F20 at the first row start: the tick that reads it keeps the old tempo's 882 frames
      // (ProTracker's CIA timer counts down its running interval), the next ones 110,250 / 32
      // = 3,445 frames: row 1 at 20 + (882 + 5 x 3,445) / 44.1 = 430.59 ms, then rows of
      // 20,670 frames (468.71 ms): 899.30 ms. A moment past a whole millisecond is reported
      // in that millisecond (the show's player takes 12 Hz: rows of 500 ms).
      {"tempo_32", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 0, 0, kSetSpeed, 0x20); }, "--seconds 1",
       {{20, 0, 0}, {430, 0, 1}, {899, 0, 2}}},
      // Tempo 150: ticks of 735 frames from the second: 20 + (882 + 5 x 735) / 44.1 = 123.33 ms,
      // then rows of 100 ms.
      {"tempo_150", [](ModuleBuilder& b) { b.Cell(0, 0, 0, 0, 0, kSetSpeed, 150); }, "--seconds 0.35",
       {{20, 0, 0}, {123, 0, 1}, {223, 0, 2}, {323, 0, 3}}},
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
      {"E6x_with_EEx",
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
      {"Dxx_with_EEx",
       [](ModuleBuilder& b) {
         b.Song(2, 0, {0, 1}).Cell(0, 0, 0, 0, 0, kPatternBreak, 0x05);
         b.Cell(0, 0, 1, 0, 0, kExtended, ExtendedParam(kPatternDelay, 1));
       },
       "--seconds 0.3", {{20, 0, 0}, {260, 1, 6}}},
      // Bxx then Dxx (channel order): the jump's order at the break's row; Dxx then Bxx: row 0.
      {"B_then_D",
       [](ModuleBuilder& b) {
         b.Song(3, 0, {0, 1, 2}).Cell(0, 0, 0, 0, 0, kPositionJump, 2);
         b.Cell(0, 0, 1, 0, 0, kPatternBreak, 0x03);
       },
       "--seconds 0.2", {{20, 0, 0}, {140, 2, 3}}},
      // --start: the first pattern is that of the order entry asked for.
      {"start_order", [](ModuleBuilder& b) { b.Song(2, 0, {0, 1}); }, "--start 1 --seconds 0.2", {{20, 1, 0}, {140, 1, 1}}},
      // ProTracker goes back to the first order entry past the list's end, whatever the
      // restart byte (1 here) says.
      {"order_end",
       [](ModuleBuilder& b) {
         b.Song(2, 1, {0, 1}).Cell(0, 0, 1, 0, 0, kPatternBreak, 0).Cell(1, 0, 1, 0, 0, kPatternBreak, 0);
       },
       "--loop --seconds 0.3", {{20, 0, 0}, {140, 1, 0}, {260, 0, 0}}},
      {"D_then_B",
       [](ModuleBuilder& b) {
         b.Song(3, 0, {0, 1, 2}).Cell(0, 0, 0, 0, 0, kPatternBreak, 0x03);
         b.Cell(0, 0, 1, 0, 0, kPositionJump, 2);
       },
       "--seconds 0.2", {{20, 0, 0}, {140, 2, 0}}},
  };
  return scenarios;
}

}  // namespace player_test
