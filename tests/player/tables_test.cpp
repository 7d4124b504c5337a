/*
 * Checks the player's lookup tables against values worked by hand or by a second formula, so a
 * changed rounding or limit shows up as a wrong entry. FreqTable is built at run time, so its test
 * powers the player on and builds the table before reading it. The volume test likewise needs the
 * shared module record, whose master volume it changes for each case. The period, note and sine
 * tests read their tables without any set-up.
 */
#include <gtest/gtest.h>

#include "player/player_state.h"
#include "player/tables.h"

namespace {

using namespace player;

TEST(FreqTable, WorkedRowsAndTheUnbuiltLowPeriods) {
  PlayerPowerOn();
  BuildFreqTable();
  struct Case { uint16_t period, entry; };
  for (Case c : {Case{108, 771}, {113, 737}, {119, 699}, {428, 194}, {508, 164}, {856, 97}, {907, 92}, {908, 92}})
    EXPECT_EQ(FreqTable[c.period], c.entry) << "period " << c.period;
  for (uint16_t p = 0; p < 108; ++p) EXPECT_EQ(FreqTable[p], 0) << "period " << p;
  // The 13 periods where truncating first gives one less than rounding directly.
  for (uint16_t p : {119, 211, 263, 277, 477, 494, 506, 601, 633, 658, 674, 789, 845}) {
    // Doubling first, then adding 1 and halving, rounds halves up in integers. For 119: 7158728 /
    // 5117 = 1399, and (1399 + 1) / 2 = 700, where the table holds 699.
    uint32_t direct = (3579364u * 2 / (43u * p) + 1) / 2;
    EXPECT_EQ(FreqTable[p] + 1u, direct) << "period " << p;
  }
  EXPECT_EQ(FreqOf(5000), 92) << "periods past the table hold its last entry";
}

TEST(PeriodToNote, BoundariesAndRoundTrip) {
  struct Case { uint16_t period; uint8_t entry; };
  // Entries hold the note number doubled: 113 gives 70, which is note 35. A period between two
  // notes counts as the lower one, so 809 is already note 0 while 808 is note 1.
  for (Case c : {Case{0, 70}, {113, 70}, {114, 68}, {120, 68}, {808, 2}, {809, 0}, {856, 0}})
    EXPECT_EQ(PeriodToNote[c.period], c.entry) << "period " << c.period;
  for (uint16_t n = 0; n < 36; ++n) EXPECT_EQ(NoteOf(PeriodTable[0][n]), n);
  EXPECT_EQ(NoteOf(907), 0) << "periods above 856 count as the lowest note";
  EXPECT_EQ(NoteOf(4095), 0);
}

TEST(PeriodTable, RowBoundsAndOrder) {
  const uint16_t bounds[16][2] = {{856, 113}, {850, 113}, {844, 112}, {838, 111}, {832, 110}, {826, 109},
                                  {820, 109}, {814, 108}, {907, 120}, {900, 119}, {894, 118}, {887, 118},
                                  {881, 117}, {875, 116}, {868, 115}, {862, 114}};
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(LargestPeriod(uint16_t(r)), bounds[r][0]) << "row " << r;
    EXPECT_EQ(SmallestPeriod(uint16_t(r)), bounds[r][1]) << "row " << r;
    for (int n = 1; n < 36; ++n) EXPECT_LT(PeriodTable[r][n], PeriodTable[r][n - 1]) << "row " << r;
  }
  // Row -8 is row 0 a semitone down.
  for (int n = 1; n < 36; ++n) EXPECT_EQ(PeriodTable[8][n], PeriodTable[0][n - 1]);
}

TEST(VolumeLevel, RoundsHalvesUpThroughTheMasterVolume) {
  PlayerPowerOn();
  struct Case { uint16_t master, volume, index; };
  // The index is volume x master / 64 with halves going up: 63 x 32 / 64 = 31.5 picks entry 32,
  // and 63 x 48 / 64 = 47.25 picks entry 47.
  for (Case c : {Case{32, 63, 32}, {48, 63, 47}, {64, 63, 63}, {32, 1, 1}, {64, 0, 0}, {32, 0, 0}, {48, 10, 8}}) {
    module.masterVolume = c.master;
    EXPECT_EQ(VolumeLevel(c.volume), VolumeTable[c.index]) << "master " << c.master << " volume " << c.volume;
  }
  EXPECT_EQ(VolumeTable[0], kSilenceLevel);
  for (int i = 1; i < 64; ++i) {
    EXPECT_GT(VolumeTable[i], VolumeTable[i - 1]);
    EXPECT_EQ(VolumeTable[i] & 0xF, 0);
  }
}

TEST(SineTable, IsTheRoundedHalfWave) {
  // 255 x sin(pi i / 32) for i = 0..31, with no exact halves to round.
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(SineTable[i], int(255.0 * __builtin_sin(pi * i / 32) + 0.5)) << i;
}

}  // namespace
