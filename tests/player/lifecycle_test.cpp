/*
 * Checks how the player finds its card, how a module passes through init, load, start, stop and
 * free, and how its variables return to their defaults. Each test builds a Rig and drives the
 * player inside Run, then looks at the player's global state, the free DOS memory, the timer
 * vector and the card's access log. Those globals are shared by the tests, so an expected default
 * holds only if the state is fresh when a test begins.
 */
#include <gtest/gtest.h>

#include "platform/hw/pc.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/tick_clock.h"
#include "test_support.h"

namespace pc = platform::pc;

namespace {

namespace gf1 = platform::gf1;

using namespace player;
using player_test::CardSequence;
using player_test::ModuleBuilder;
using player_test::Rig;
using player_test::SameAccesses;

TEST(DetectCard, TakesTheBasePortFromUltrasnd) {
  struct Case { std::vector<std::string> environment; uint16_t basePort; bool found; };
  for (const Case& c : {
           // The three characters after the first equals sign are weighted as hex digits, each
           // taken as its distance from "0". That makes "A" 17, not 10, so 2A0 gives 0x200 + 17 *
           // 16 = 0x310. The name must match exactly, case included, the first match wins, and an
           // empty value counts as not found and leaves 0x220.
           Case{{"PATH=C:\\", "ULTRASND=240,1,1,11,5"}, 0x240, true},
           Case{{"ULTRASND=220"}, 0x220, true},
           Case{{"ultrasnd=240"}, 0x220, false},
           Case{{"ULTRASND2=240"}, 0x220, false},
           Case{{"ULTRASND="}, 0x220, false},
           Case{{"ULTRASND=2A0"}, 0x310, true},
           Case{{"ULTRASND=260", "ULTRASND=240"}, 0x260, true},
           Case{{"A=B=C", "ULTRASND=230=x"}, 0x230, true},
           Case{{"ULTRASND=24"}, 0x240, true},  // missing characters count as "0"
           Case{{"ULTRASND=2"}, 0x200, true},
           Case{{"ULTRASND", "X=250"}, 0x220, false},  // no equals sign, no value
           Case{{}, 0x220, false},
           Case{{std::string(300, 'U') + "=1", "ULTRASND=250"}, 0x250, true},
       }) {
    machine::MachineConfig config;
    config.environment = c.environment;
    Rig rig(config);
    rig.Run([&] { DetectCard(); });
    std::string env;
    for (const std::string& s : c.environment) env += s + " ";
    EXPECT_EQ(card.basePort, c.basePort) << env;
    EXPECT_EQ(flags.cardFound, c.found ? 1 : 0) << env;
  }
}

TEST(Lifecycle, MissingModuleLeavesThePlayerEmpty) {
  Rig rig;
  rig.Run([&] {
    EXPECT_EQ(GetOrder(), 255);
    EXPECT_EQ(GetRow(), 255);
    PlayerInit();
    // Clearing the log after PlayerInit leaves the final check to cover only the failed load and
    // the refused start.
    rig.Card().log.clear();
    uint32_t freeBefore = rig.Machine().DosServices().FreeParagraphs();
    // The name is a length-prefixed string: 0x0b counts the 11 characters of missing.mod.
    const uint8_t name[] = "\x0b" "missing.mod";
    LoadModule(name, 0);
    EXPECT_EQ(module.loadError, 1);
    EXPECT_EQ(flags.moduleLoaded, 0);
    PlayerStart();
    EXPECT_EQ(flags.playing, 0);
    // 65536 is the timer's power-on divisor, so any other value would mean the player had
    // reprogrammed it.
    EXPECT_EQ(rig.Machine().Timer().Divisor(), 65536u) << "no timer installed";
    EXPECT_EQ(GetOrder(), 255);
    EXPECT_EQ(GetRow(), 63);
    EXPECT_EQ(rig.Machine().DosServices().FreeParagraphs(), freeBefore);
  });
  EXPECT_TRUE(rig.Card().log.empty());
}

TEST(Lifecycle, LoadPlayStopFreeInASafeOrder) {
  ModuleBuilder b("6CHN");
  b.SetSample(1, {.words = 50});
  b.Cell(0, 0, 0, 1, 428);
  Rig rig;
  rig.WriteFile("song.mod", b.Build());
  rig.Run([&] {
    machine::Machine& m = rig.Machine();
    PlayerInit();
    uint32_t freeBefore = m.DosServices().FreeParagraphs();
    const uint8_t name[] = "\x08" "song.mod";
    LoadModule(name, 0);
    EXPECT_EQ(flags.moduleLoaded, 1);
    EXPECT_EQ(GetMasterVolume(), 48);
    EXPECT_LT(m.DosServices().FreeParagraphs(), freeBefore);
    EXPECT_EQ(m.DosServices().OpenFileCount(), 0);

    PlayerStart();
    platform::FarPtr installed = platform::GetInterruptVector(pc::kTimerVector);
    PlayerStart();  // a second start installs nothing
    // Had the second start saved the vector again, the old one would now be the player's own
    // handler, and PlayerStop could not give the timer back to the BIOS.
    EXPECT_EQ(tickClock.oldTimerVector.segment, machine::Bios::kSegment);
    EXPECT_EQ(platform::GetInterruptVector(pc::kTimerVector).offset, installed.offset);
    player_test::RunUntilMs(m, 30);
    EXPECT_EQ(GetOrder(), 0);
    EXPECT_EQ(GetRow(), 0);

    rig.Card().log.clear();
    PlayerStop();
    EXPECT_EQ(flags.playing, 0);
    EXPECT_EQ(flags.moduleLoaded, 1);
    EXPECT_EQ(platform::GetInterruptVector(pc::kTimerVector).segment, machine::Bios::kSegment);
    CardSequence silence;
    // Six channels are silenced from the highest voice down, with five accesses each, so the log
    // must hold exactly 30; the second PlayerStop must leave it at that.
    for (int v = 5; v >= 0; --v) silence.Select(uint8_t(v)).Reg8(gf1::kVoiceControl, 3).Reg8(gf1::kVolumeControl, 3);
    EXPECT_TRUE(SameAccesses(silence.Accesses(), rig.Card().log));
    PlayerStop();  // stopped already: nothing
    EXPECT_EQ(rig.Card().log.size(), silence.Accesses().size());

    PlayerInit();  // loaded: the module stays
    EXPECT_EQ(flags.moduleLoaded, 1);
    PlayerStart();
    LoadModule(name, 0);  // stops and frees before it loads
    EXPECT_EQ(flags.playing, 0);
    EXPECT_EQ(flags.moduleLoaded, 1);
    PlayerStart();
    PlayerInit();  // playing: freed
    EXPECT_EQ(flags.playing, 0);
    EXPECT_EQ(flags.moduleLoaded, 0);
    // The count was taken before the first load, so this also shows that the reload above gave
    // back the first module's blocks.
    EXPECT_EQ(m.DosServices().FreeParagraphs(), freeBefore);
    EXPECT_EQ(platform::GetInterruptVector(pc::kTimerVector).segment, machine::Bios::kSegment);
    PlayerFree();  // empty: nothing to give back
    EXPECT_EQ(m.DosServices().FreeParagraphs(), freeBefore);
  });
}

TEST(Lifecycle, MasterVolumeIsClampedAndSetAgainByTheNextLoad) {
  ModuleBuilder b("8CHN");
  Rig rig;
  rig.Run([&] {
    EXPECT_EQ(GetMasterVolume(), 64);
    SetMasterVolume(20);
    EXPECT_EQ(GetMasterVolume(), 20);
    SetMasterVolume(200);
    EXPECT_EQ(GetMasterVolume(), 64);
    EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0);
    // The volume set by the user does not survive a load: an eight-channel module brings its own
    // 32.
    EXPECT_EQ(GetMasterVolume(), 32);
  });
}

TEST(Lifecycle, PowerOnRestoresEveryVariable) {
  Rig rig;
  rig.Run([&] {
    SetBasePort(0x260);
    SetMasterVolume(3);
    // Channel 7 and sample entry 30 are the eighth channel and the 31st sample, so a reset that
    // stopped short of the later entries would show.
    channels[7].portaSpeed = 9;
    sampleTable.dramStart[30] = 5;
    song.breakPos = 4;
    flags.cardFound = 1;
  });
  PlayerPowerOn();
  EXPECT_EQ(card.basePort, 0x220);
  EXPECT_EQ(module.masterVolume, 64);
  EXPECT_EQ(channels[7].portaSpeed, 0);
  EXPECT_EQ(sampleTable.dramStart[30], 0u);
  EXPECT_EQ(song.breakPos, 0);
  EXPECT_EQ(flags.cardFound, 0);
}

}  // namespace
