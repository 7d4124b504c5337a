/*
 * Checks the player's timer on a virtual PC: how it is installed and removed, on which
 * milliseconds song ticks, card writes and BIOS ticks fall, and what a stop and restart keep. The
 * tests load a small module inside Rig::Run, start the timer and step emulated time with
 * RunUntilMs, reading the player's global state between steps.
 */
#include <gtest/gtest.h>

#include "machine/core/bios.h"
#include "platform/cpu.h"
#include "platform/hw/pc.h"
#include "platform/ports.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/tables.h"
#include "player/tick_clock.h"
#include "test_support.h"

namespace pc = platform::pc;

namespace {

using namespace player;
using player_test::ModuleBuilder;
using player_test::Rig;

// Has to be called inside a run, since PlaceImage allocates DOS memory. The loaded flag is set by
// hand after the load.
void LoadSmallModule() {
  ModuleBuilder b;
  b.SetSample(1, {.words = 100, .volume = 50});
  b.Cell(0, 0, 0, 1, 428);
  ASSERT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0);
  flags.moduleLoaded = 1;
}

platform::FarPtr Vector8(machine::Machine& m) {
  // A real-mode vector takes four bytes, so number 8 is at 8 x 4 = 0x20, the offset word before
  // the segment word.
  return platform::FarPtr{m.Memory().Word(0, 0x20), m.Memory().Word(0, 0x22)};
}

TEST(TickClock, InstallAndRemoveProgramTheTimerAndTheVector) {
  Rig rig;
  std::string trace;
  rig.Run([&] {
    PlayerInit();
    LoadSmallModule();
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);  // some other rate was in force before
    platform::Out8(pc::kPitCounter0Port, 0x00);
    platform::Out8(pc::kPitCounter0Port, 0x20);
    platform::FarPtr before = Vector8(rig.Machine());
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    // Tracing covers InstallTimer alone, so the port writes above cannot satisfy the checks on the
    // trace.
    rig.Machine().Bus().SetTrace(out);
    InstallTimer();
    rig.Machine().Bus().SetTrace(nullptr);
    // open_memstream guarantees text and size only after a flush or close, so the stream is closed
    // before text is read.
    std::fclose(out);
    trace = text;
    std::free(text);
    // The PIT's 1193182 Hz divided by 1193 is about 1000 interrupts a second, one per millisecond.
    EXPECT_EQ(rig.Machine().Timer().Divisor(), 1193u);
    EXPECT_EQ(tickClock.oldTimerVector.segment, before.segment);
    EXPECT_EQ(tickClock.oldTimerVector.offset, before.offset);
    platform::FarPtr handler = platform::HandlerAddress(TimerInterrupt);
    EXPECT_EQ(Vector8(rig.Machine()).segment, handler.segment);
    EXPECT_EQ(Vector8(rig.Machine()).offset, handler.offset);
    EXPECT_EQ(tickClock.subTick, 20);
    EXPECT_EQ(tickClock.biosCountdown, 55);
    // 2^32 x 50 / 1000, rounded down: 50 song ticks a second at 1000 interrupts.
    EXPECT_EQ(song.tickStep, 0x0CCCCCCCu);
    RemoveTimer();
    // Removal sets the full 65536 divisor, not the 0x2000 that was in force before the install.
    EXPECT_EQ(rig.Machine().Timer().Divisor(), 65536u);
    EXPECT_EQ(Vector8(rig.Machine()).segment, before.segment);
    EXPECT_EQ(Vector8(rig.Machine()).offset, before.offset);
  });
  EXPECT_NE(trace.find("out8 0x43 0x36"), std::string::npos);
  // 1193 is 0x04A9, and the low byte has to reach the counter port before the high one.
  EXPECT_LT(trace.find("out8 0x40 0xa9"), trace.find("out8 0x40 0x4"));
}

TEST(TickClock, SongTicksAndVoicePassesFallOnTheirInterrupts) {
  Rig rig;
  std::vector<uint32_t> songTicks, cardInterrupts, biosTicks;
  rig.Run([&] {
    PlayerInit();
    LoadSmallModule();
    uint32_t biosStart = rig.Machine().BiosServices().TickCount();
    rig.Card().log.clear();
    PlayerStart();
    EXPECT_EQ(GetClock(), 0u);
    for (uint32_t ms = 1; ms <= 120; ++ms) {
      // Taken anew for each millisecond, so log growth is charged to the interrupt that caused it
      // and PlayerStart's own writes do not count.
      size_t before = rig.Card().log.size();
      uint32_t bios = rig.Machine().BiosServices().TickCount();
      player_test::RunUntilMs(rig.Machine(), ms);
      EXPECT_EQ(GetClock(), ms);
      if (tickClock.subTick == 0) songTicks.push_back(ms);
      if (rig.Card().log.size() != before) cardInterrupts.push_back(ms);
      if (rig.Machine().BiosServices().TickCount() != bios) biosTicks.push_back(ms);
    }
    EXPECT_EQ(rig.Machine().BiosServices().TickCount() - biosStart, 2u);
    PlayerStop();
  });
  // Twenty steps of 0x0CCCCCCC make 0xFFFFFFF0, just short of 2^32, so a 32-bit sum first
  // overflows on interrupt 21, then every 20.
  EXPECT_EQ(songTicks, (std::vector<uint32_t>{21, 41, 61, 81, 101}));
  // The card is written on the fourth and fifth interrupts after each song tick: 21 gives 25 and
  // 26.
  EXPECT_EQ(cardInterrupts, (std::vector<uint32_t>{25, 26, 45, 46, 65, 66, 85, 86, 105, 106}));
  EXPECT_EQ(biosTicks, (std::vector<uint32_t>{55, 110}));
}

TEST(TickClock, StopAndStartAgainResumesAt50HzWithTheSongPositionKept) {
  Rig rig;
  rig.Run([&] {
    PlayerInit();
    ModuleBuilder b;
    b.SetSample(1, {.words = 100, .volume = 50});
    b.Cell(0, 0, 0, 1, 428, kSetSpeed, 0xFF);  // fastest tempo
    ASSERT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0);
    flags.moduleLoaded = 1;
    PlayerStart();
    player_test::RunUntilMs(rig.Machine(), 100);
    PlayerStop();
    // Tempo 255 gives 255 x 2 / 5 = 102 ticks a second, and 2^32 x 102 / 1000 is 0x1A1CAC08.
    EXPECT_EQ(song.tickStep, 0x1A1CAC08u);
    uint16_t row = song.row, order = song.orderPos, counter = song.counter;
    // The volume outlives the stop, so the zeros checked below come from the restart.
    EXPECT_GT(channels[0].volume, 0);
    rig.Machine().WaitUntil(rig.Machine().Now() + 50000);
    EXPECT_EQ(GetClock(), 100u) << "the counter keeps its value while stopped";
    PlayerStart();
    EXPECT_EQ(GetClock(), 0u);
    EXPECT_EQ(song.tickStep, 0x0CCCCCCCu);
    EXPECT_EQ(song.row, row);
    EXPECT_EQ(song.orderPos, order);
    EXPECT_EQ(song.counter, counter);
    for (uint16_t c = 0; c < 4; ++c) {
      EXPECT_EQ(channels[c].volume, 0);
      EXPECT_EQ(channels[c].freqControl, 0);
    }
    PlayerStop();
  });
}

}  // namespace
