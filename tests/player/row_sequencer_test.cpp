/*
 * Checks when rows start, which order entry and row come next, and what a cell does to its channel
 * at the row start. The timing tests let the song run on the emulated machine: RowStartTimes
 * starts it and looks at the player after each millisecond. The order, jump and cell tests call
 * StartRow by hand and then read song, channels, GetOrder and GetRow. Both kinds go through
 * WithModule, which builds the frequency table and loads the module before the body runs. The
 * player's state is global, so the cell test resets channel 0 before it puts a case's values
 * there.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "player/player.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "player/tables.h"
#include "player/tick_clock.h"
#include "test_support.h"

namespace {

using namespace player;
using player_test::ModuleBuilder;
using player_test::Rig;

// Loads the module and runs body on the machine.
void WithModule(const ModuleBuilder& b, const std::function<void(Rig&)>& body) {
  Rig rig;
  rig.Run([&] {
    BuildFreqTable();
    // A failed load leaves just this lambda: the test is marked as failed and body is skipped, but
    // WithModule returns normally, so RowStartTimes then hands back an empty list.
    ASSERT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0);
    body(rig);
  });
}

// The millisecond counts of the row starts while the song plays for ms.
std::vector<uint32_t> RowStartTimes(const ModuleBuilder& b, uint32_t ms) {
  std::vector<uint32_t> times;
  WithModule(b, [&](Rig& rig) {
    flags.moduleLoaded = 1;
    PlayerStart();
    for (uint32_t now = 1; now <= ms; ++now) {
      player_test::RunUntilMs(rig.Machine(), now);
      // Together the two conditions hold at one poll per row: at speed 6 the expected list has 21,
      // 141 and 261 and nothing between.
      if (tickClock.subTick == 0 && song.rowStarted) times.push_back(now);
    }
    // The song has to stop inside the body, while the rig still exists; WithModule destroys it on
    // return.
    PlayerStop();
  });
  return times;
}

// The interrupt of the k-th song tick after a tick on interrupt `from`, with
// the phase carried over and a new step.
uint32_t TickAfter(uint32_t from, uint64_t phaseAtFrom, uint64_t step, int k) {
  uint64_t needed = uint64_t(k) << 32;
  // The smallest n for which phaseAtFrom + n x step reaches k x 2^32; adding step - 1 rounds the
  // division up. Six ticks at step 214,748,364 from phase 214,748,348 need 25,555,055,428 /
  // 214,748,364, just over 119, so 120 interrupts: from 21 to 141. The phase must not be above k x
  // 2^32, or the unsigned subtraction wraps.
  return from + uint32_t((needed - phaseAtFrom + step - 1) / step);
}

TEST(RowSequencer, SpeedAndTempoSetTheRowStarts) {
  // Twenty steps of 0x0CCCCCCC make 4,294,967,280, which is 16 short of 2^32, so the first tick
  // falls on interrupt 21 and not 20. What is left over then is 214,748,348.
  const uint64_t phase21 = (21ull * 0x0CCCCCCC) & 0xFFFFFFFF;
  // 25,555,055,428 / 51,539,607 is 495.8, so 496 interrupts and a row start at 517. With the phase
  // dropped at the tempo change it would be 501 interrupts and 522, which is how the F20 case
  // notices a lost phase.
  const uint32_t slowRow = TickAfter(21, phase21, 0x03126E97, 6);
  struct Case { const char* what; Effect effect; uint8_t param; std::vector<uint32_t> starts; };
  // Parameters below 0x20 set the speed in ticks per row, those from 0x20 the tempo. F1F gives 31
  // ticks of 20 ms, so 21 + 620 = 641. F00 leaves speed 6 in force here, where the --protracker
  // scenario ends the song.
  for (const Case& c : {
           Case{"speed 6, 50 Hz", kArpeggio, 0, {21, 141, 261}},
           Case{"F00 changes nothing", kSetSpeed, 0x00, {21, 141, 261}},
           Case{"F01: every tick a row", kSetSpeed, 0x01, {21, 41, 61, 81}},
           Case{"F1F: 31 ticks, this row already", kSetSpeed, 0x1F, {21, 641}},
           Case{"F20: 12 Hz, speed kept, phase carried", kSetSpeed, 0x20, {21, slowRow}},
       }) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b;
    b.Cell(0, 0, 1, 0, 0, c.effect, c.param);
    // The run ends at the last expected start, so an extra row before it fails the comparison,
    // while later rows are not looked at.
    std::vector<uint32_t> times = RowStartTimes(b, c.starts.back());
    EXPECT_EQ(times, c.starts);
  }
}

TEST(RowSequencer, SpeedAndTempoInOneRowBothTakeEffect) {
  ModuleBuilder b;
  b.Cell(0, 0, 0, 0, 0, kSetSpeed, 0x03).Cell(0, 0, 3, 0, 0, kSetSpeed, 0x96);  // speed 3, then 60 Hz
  const uint64_t phase21 = (21ull * 0x0CCCCCCC) & 0xFFFFFFFF;
  // Three ticks at 60 Hz take 50 interrupts, so the row starts at 71. The speed alone would give
  // 81 and the tempo alone 121, so losing either effect shows.
  uint32_t second = TickAfter(21, phase21, 0x0F5C28F5, 3);
  EXPECT_EQ(RowStartTimes(b, second), (std::vector<uint32_t>{21, second}));
}

TEST(SetTempo, WholeHertzSteps) {
  struct Case { uint8_t tempo; uint32_t step; };
  // The rate is tempo x 2 / 5 with the fraction dropped, and the step is that many times 2^32 /
  // 1,000, rounded down. Tempo 0x7F (127) gives 50.8, so 50 Hz and the step of 125; 0x80 (128)
  // gives 51.2, so 51 Hz and 219,043,332 = 0x0D0E5604.
  for (Case c : {Case{0x20, 0x03126E97}, {0x7D, 0x0CCCCCCC}, {0x7E, 0x0CCCCCCC}, {0x7F, 0x0CCCCCCC},
                 {0x80, 0x0D0E5604}, {0x96, 0x0F5C28F5}, {0xFF, 0x1A1CAC08}}) {
    SetTempo(c.tempo);
    EXPECT_EQ(song.tickStep, c.step) << "tempo " << int(c.tempo);
  }
  EXPECT_EQ(kTickStep50Hz, 0x0CCCCCCCu);
}

// The order entries that successive row starts play, when order entry i
// holds pattern i and every pattern jumps or breaks at its first row.
std::vector<int> OrderWalk(uint8_t songLength, uint8_t restart, int rows, Effect jumpEffect = kPatternBreak,
                           uint8_t jumpParam = 0) {
  ModuleBuilder b;
  std::vector<uint8_t> orders(128);
  for (int i = 0; i < 128; ++i) orders[i] = uint8_t(i);
  b.Song(songLength, restart, orders);
  // With the jump in row 0 each StartRow moves on to another order entry; without it an entry
  // would take 64 calls.
  for (int p = 0; p < 128; ++p) b.Cell(p, 0, 0, 0, 0, jumpEffect, jumpParam);
  std::vector<int> played;
  WithModule(b, [&](Rig&) {
    for (int r = 0; r < rows; ++r) {
      StartRow();
      played.push_back(song.startedOrder);
    }
  });
  return played;
}

TEST(RowSequencer, OrderListEndsLeadToTheRestartPosition) {
  EXPECT_EQ(OrderWalk(3, 1, 6), (std::vector<int>{0, 1, 2, 1, 2, 1}));
  // A restart of 0x7F counts as 0, unlike 119 below, which is also past the length but is used as
  // it stands.
  EXPECT_EQ(OrderWalk(3, 0x7F, 6), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  // Entry 119 is past the length of 3, so the step after it leads to the restart once more and the
  // song stays on that entry.
  EXPECT_EQ(OrderWalk(3, 119, 5), (std::vector<int>{0, 1, 2, 119, 119})) << "restart at or past the length";
  // 0x80 is entry 128, equal to the length and so already past the end.
  EXPECT_EQ(OrderWalk(128, 2, 3, kPositionJump, 0x80), (std::vector<int>{0, 2, 2})) << "B80 leads to the restart";
  std::vector<int> longSong = OrderWalk(200, 0, 130);  // a length past the 128 entries
  // The length of 200 is held to the 128 entries there are, so entry 127 is followed by the
  // restart, 0.
  EXPECT_EQ(longSong[127], 127);
  EXPECT_EQ(longSong[128], 0);
  EXPECT_EQ(longSong[129], 1);
}

TEST(RowSequencer, JumpsAndBreaksPickTheNextPatternAndRow) {
  struct Case { const char* what; const char* signature; std::vector<std::array<uint8_t, 3>> effects; int order, row; };
  // The parameter of Dxy is read as x * 10 + y, even with y above 9: 4A gives 50. Rows above 63
  // are held at 63: 5F is 65, 99 is 99 and FF is 165. In the --protracker scenarios D70 goes to
  // row 0 instead.
  for (const Case& c : {
           Case{"B03 with D10", "M.K.", {{0, kPositionJump, 0x03}, {2, kPatternBreak, 0x10}}, 3, 10},
           Case{"D4A", "M.K.", {{1, kPatternBreak, 0x4A}}, 1, 50},
           Case{"D5F", "M.K.", {{1, kPatternBreak, 0x5F}}, 1, 63},
           Case{"D64", "M.K.", {{1, kPatternBreak, 0x64}}, 1, 63},
           Case{"D99", "M.K.", {{1, kPatternBreak, 0x99}}, 1, 63},
           Case{"DFF", "M.K.", {{1, kPatternBreak, 0xFF}}, 1, 63},
           Case{"later channel wins", "M.K.", {{0, kPatternBreak, 0x05}, {3, kPatternBreak, 0x07}}, 1, 7},
           Case{"D10 then B03 keeps the row", "M.K.", {{0, kPatternBreak, 0x10}, {2, kPositionJump, 0x03}}, 3, 10},
           Case{"D20 of 8 channels", "8CHN", {{7, kPatternBreak, 0x20}}, 1, 20},
       }) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b(c.signature);
    b.Song(5, 0, {0, 1, 2, 3, 4});
    for (auto e : c.effects) b.Cell(0, 0, e[0], 0, 0, e[1], e[2]);
    // The volume tells which cells were really read, apart from the position GetRow reports. The
    // marks stop at 63, the highest volume a channel takes here, so none is clipped.
    for (int p = 1; p < 5; ++p)
      for (int row = 0; row < 64; ++row) b.Cell(p, row, 0, 0, 0, 0xC, uint8_t(row));  // each row marks itself
    WithModule(b, [&](Rig&) {
      StartRow();
      // On the jump's own row GetRow does not give the row being played; the target appears with
      // the next StartRow.
      EXPECT_EQ(GetRow(), 63) << "from the jump's row start on";
      StartRow();
      EXPECT_EQ(GetOrder(), c.order);
      EXPECT_EQ(GetRow(), c.row);
      EXPECT_EQ(channels[0].volume, c.row) << "the cells come from that row";
      StartRow();
      // After row 63 comes row 0 of the next order entry, whose mark is 0, hence the wrap at 64.
      EXPECT_EQ(channels[0].volume, (c.row + 1) % 64) << "and the next row from the one after";
    });
  }
}

TEST(RowSequencer, BreakOnTheLastOrderGoesToTheRestartAtTheBreakRow) {
  ModuleBuilder b;
  b.Song(2, 1, {0, 1});
  b.Cell(1, 0, 0, 0, 0, kPatternBreak, 0x12);
  WithModule(b, [&](Rig&) {
    StartRow();
    // Rows 1 to 63 of order 0, which holds no jump.
    for (int r = 0; r < 63; ++r) StartRow();
    StartRow();  // order 1, row 0, with the break
    EXPECT_EQ(GetOrder(), 1);
    StartRow();
    // Order 1 is both the entry left and the restart, so it is row 12 that proves the break was
    // taken.
    EXPECT_EQ(GetOrder(), 1);
    EXPECT_EQ(GetRow(), 12);
  });
}

TEST(RowSequencer, PositionBeforeTheFirstRowAndInIt) {
  ModuleBuilder b;
  WithModule(b, [&](Rig&) {
    // Before the first StartRow the position reads as the last row of entry 255, and the first
    // call lands on order 0, row 0.
    EXPECT_EQ(GetOrder(), 255);
    EXPECT_EQ(GetRow(), 63);
    StartRow();
    EXPECT_EQ(GetOrder(), 0);
    EXPECT_EQ(GetRow(), 0);
  });
}

// One row start on a prepared channel 0: the cell, and what the channel
// held before.
struct CellCase {
  const char* what;
  uint16_t sample, period;
  Effect effect;
  uint8_t param;
  // Runs after channel 0 is reset and before StartRow; fields it does not set keep ChannelState's
  // defaults.
  std::function<void(ChannelState&)> before;
  std::function<void(const ChannelState&)> check;
};

ModuleBuilder CellModule() {
  ModuleBuilder b;
  b.SetSample(1, {.words = 1000, .finetune = 0, .volume = 64});
  b.SetSample(2, {.words = 500, .finetune = 5, .volume = 20, .loopStart = 100, .loopLength = 200});
  // A finetune above 15, for the case that expects table row 3, the low nibble of 0x13.
  b.SetSample(3, {.words = 100, .finetune = 0x13, .volume = 30});
  return b;
}

TEST(RowStart, CellsSetUpSamplesNotesAndEffects) {
  auto keep = [](ChannelState& c) {
    c.period = 428;
    // Deliberately not the value for period 428, which is 194: a check can tell a recomputed
    // frequency from one left alone.
    c.freqControl = 1234;
    c.vibratoPos = 77;
    c.volume = 10;
    c.sampleNum = 1;
    c.finetuneRow = 0;
    // Sample 1's 1,000 words in bytes, the limit for 9xx: 908 asks for 2,048 and gets 1,999, the
    // last byte, while 907 gives 1,792 unchanged.
    c.sampleEnd = 2000;
  };
  const std::vector<CellCase> cases = {
      {"sample without note", 1, 0, kArpeggio, 0, keep, [](const ChannelState& c) {
         EXPECT_EQ(c.volume, 63);  // 64 becomes 63
         // A sample number alone asks for a swap and not a note start, so the period stays while
         // volume and sample change.
         EXPECT_EQ(c.trigger, kTriggerSwap);
         EXPECT_EQ(c.period, 428);
         EXPECT_EQ(c.prevSampleNum, 1);
         EXPECT_EQ(c.sampleNum, 1);
       }},
      {"looping sample", 2, 0, kArpeggio, 0, keep, [](const ChannelState& c) {
         EXPECT_EQ(c.voiceMode, platform::gf1::kLoop);
         EXPECT_EQ(c.loopStart, 200);
         // The end is the loop's, (100 + 200) words x 2, and not the sample's 1,000 bytes.
         EXPECT_EQ(c.sampleEnd, 600);
         EXPECT_EQ(c.sampleStart, 2001u);
         EXPECT_EQ(c.finetuneRow, 5);
         EXPECT_EQ(c.prevSampleNum, 1);
       }},
      {"note plays the table period at the finetune", 2, 430, kArpeggio, 0, keep, [](const ChannelState& c) {
         // 430 lies between two notes and takes the lower one, index 11; exactly 428 takes index
         // 12, as the E57 case shows.
         EXPECT_EQ(c.period, PeriodTable[5][11]);
         EXPECT_EQ(c.freqControl, FreqTable[PeriodTable[5][11]]);
         EXPECT_EQ(c.trigger, kTriggerNote);
         EXPECT_EQ(c.vibratoPos, 0);
       }},
      {"tone portamento only moves the target", 2, 214, kTonePortamento, 0, keep, [](const ChannelState& c) {
         // The target already uses the finetune of the sample in the same cell, so the sample must
         // be taken before the note is looked up.
         EXPECT_EQ(c.portaTarget, PeriodTable[5][24]);
         EXPECT_EQ(c.period, 428);
         EXPECT_EQ(c.vibratoPos, 77);
         EXPECT_EQ(c.freqControl, 1234);
         EXPECT_EQ(c.trigger, kTriggerSwap);
       }},
      {"ED3 holds the note back", 2, 214, kExtended, ExtendedParam(kNoteDelay, 3), keep, [](const ChannelState& c) {
         // The sample's volume of 20 applies at once, but neither the note's period nor its
         // trigger does.
         EXPECT_EQ(c.trigger, kTriggerNone);
         EXPECT_EQ(c.volume, 20);
         EXPECT_EQ(c.period, 428);
         EXPECT_EQ(c.freqControl, 1234) << "no frequency refresh for ED";
       }},
      {"ED0 starts at the row start", 0, 214, kExtended, ExtendedParam(kNoteDelay, 0), keep, [](const ChannelState& c) {
         EXPECT_EQ(c.trigger, kTriggerNote);
         EXPECT_EQ(c.period, 214);
       }},
      {"sample numbers past 31 are none", 0x25, 0, kSetVolume, 0x30, keep, [](const ChannelState& c) {
         // 0x25 is 37. The sample part of the cell is ignored, yet its effect still runs and sets
         // the volume to 48.
         EXPECT_EQ(c.sampleNum, 1);
         EXPECT_EQ(c.trigger, kTriggerNone);
         EXPECT_EQ(c.volume, 0x30);
       }},
      {"cell periods past 856 are the lowest note", 0, 1000, kArpeggio, 0, keep,
       [](const ChannelState& c) { EXPECT_EQ(c.period, 856); }},
      {"finetune past 15 uses its low nibble", 3, 856, kArpeggio, 0, keep,
       [](const ChannelState& c) { EXPECT_EQ(c.period, PeriodTable[3][0]); }},
      {"000 leaves the frequency", 0, 0, kArpeggio, 0, keep, [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 1234); }},
      {"037 leaves it at the row start", 0, 0, kArpeggio, 0x37, keep, [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 1234); }},
      {"9xx past the end", 0, 0, kSampleOffset, 0x08, keep, [](const ChannelState& c) { EXPECT_EQ(c.startOffset, 1999); }},
      {"9xx inside", 0, 0, kSampleOffset, 0x07, keep, [](const ChannelState& c) { EXPECT_EQ(c.startOffset, 0x700); }},
      {"9xx on an empty sample", 0, 0, kSampleOffset, 0x07, [](ChannelState& c) { c.sampleEnd = 0; },
       [](const ChannelState& c) { EXPECT_EQ(c.startOffset, 0); }},
      {"C40 gives 63", 0, 0, kSetVolume, 0x40, keep, [](const ChannelState& c) { EXPECT_EQ(c.volume, 63); }},
      {"C20", 0, 0, kSetVolume, 0x20, keep, [](const ChannelState& c) { EXPECT_EQ(c.volume, 32); }},
      {"EA up to 63", 0, 0, kExtended, ExtendedParam(kFineVolumeUp, 15), [](ChannelState& c) { c.volume = 60; },
       [](const ChannelState& c) { EXPECT_EQ(c.volume, 63); }},
      {"EB down to 0", 0, 0, kExtended, ExtendedParam(kFineVolumeDown, 5), [](ChannelState& c) { c.volume = 3; },
       [](const ChannelState& c) { EXPECT_EQ(c.volume, 0); }},
      {"E1F on the smallest period", 0, 0, kExtended, ExtendedParam(kFinePortamentoUp, 15),
       [](ChannelState& c) { c.period = 113; c.freqControl = 1; },
       [](const ChannelState& c) {
         // 113 - 15 would be 98, so the period stays at its limit, but the frequency is still
         // recomputed from it, replacing the 1 set before.
         EXPECT_EQ(c.period, 113);
         EXPECT_EQ(c.freqControl, FreqTable[113]);
       }},
      {"E1y on period 0", 0, 0, kExtended, ExtendedParam(kFinePortamentoUp, 3), [](ChannelState& c) { c.period = 0; },
       [](const ChannelState& c) { EXPECT_EQ(c.period, 113); }},
      {"E2y stops at the largest", 0, 0, kExtended, ExtendedParam(kFinePortamentoDown, 15), [](ChannelState& c) { c.period = 850; },
       [](const ChannelState& c) { EXPECT_EQ(c.period, 856); }},
      // Period 428 gives frequency control 194.
      {"7xy refreshes the frequency", 0, 0, kTremolo, 0x10, keep,
       [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 194); }},
      {"8xy refreshes it", 0, 0, kSetPanning, 0x10, keep, [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 194); }},
      {"Cxx refreshes it", 0, 0, kSetVolume, 0x10, keep, [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 194); }},
      {"E sub-commands refresh it too", 0, 0, kExtended, ExtendedParam(kSetFilter, 0), keep,
       [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 194); }},
      {"effects below 7 leave the vibrato's value", 0, 0, kVibratoVolumeSlide, 0x10, keep,
       [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 1234); }},
      {"note cut leaves it too", 0, 0, kExtended, ExtendedParam(kNoteCut, 2), keep,
       [](const ChannelState& c) { EXPECT_EQ(c.freqControl, 1234); }},
      // E3x, E4x, E5x and E7x are passed over; E9x never acts at a row start.
      {"E31 sets no glissando", 0, 0, kExtended, ExtendedParam(kGlissandoControl, 1), keep,
       [](const ChannelState& c) { EXPECT_EQ(c.glissando, 0); }},
      {"E41 sets no waveform", 0, 0, kExtended, ExtendedParam(kVibratoWaveform, 1), keep,
       [](const ChannelState& c) { EXPECT_EQ(c.waveControl, 0); }},
      {"E57 leaves the finetune", 2, 428, kExtended, ExtendedParam(kSetFinetune, 7), keep, [](const ChannelState& c) {
         // The 5 comes from sample 2 and not from E57, and the note is looked up in that row.
         EXPECT_EQ(c.finetuneRow, 5);
         EXPECT_EQ(c.period, PeriodTable[5][12]);
       }},
      {"E91 without a note does not retrigger at the row start", 0, 0, kExtended, ExtendedParam(kRetrigger, 1), keep,
       [](const ChannelState& c) { EXPECT_EQ(c.trigger, kTriggerNone); }},
      {"3xx remembers its speed", 0, 0, kTonePortamento, 0x00, [](ChannelState& c) { c.portaSpeed = 9; },
       [](const ChannelState& c) {
         // A zero parameter is replaced by the remembered speed in effectParam itself, and the
         // memory is not overwritten with 0.
         EXPECT_EQ(c.effectParam, 9);
         EXPECT_EQ(c.portaSpeed, 9);
       }},
      {"4xy remembers depth and speed apart", 0, 0, kVibrato, 0x05, [](ChannelState& c) { c.vibratoCommand = 0x32; },
       [](const ChannelState& c) {
         // The digits are remembered separately: 05 brings depth 5 and a speed of 0, which keeps
         // the 3 of 0x32, so both fields hold 0x35.
         EXPECT_EQ(c.effectParam, 0x35);
         EXPECT_EQ(c.vibratoCommand, 0x35);
       }},
      {"4x0 keeps the depth", 0, 0, kVibrato, 0x70, [](ChannelState& c) { c.vibratoCommand = 0x32; },
       [](const ChannelState& c) { EXPECT_EQ(c.vibratoCommand, 0x72); }},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b = CellModule();
    b.Cell(0, 0, 0, c.sample, c.period, c.effect, c.param);
    WithModule(b, [&](Rig&) {
      ChannelState& channel = channels[0];
      // Clears what loading or an earlier case left in the global channel, so that the outcome
      // depends on the case alone.
      channel = ChannelState{};
      c.before(channel);
      StartRow();
      EXPECT_EQ(channel.effect, c.effect);
      c.check(channel);
    });
  }
}

}  // namespace
