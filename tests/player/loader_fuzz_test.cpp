// Randomised modules, well-formed and not, loaded from memory and from a
// file and then played for a while: every load must end with a result code,
// every file closed, and playback must stay inside its tables and blocks.
// Run under -DBRONTILE_ASAN=ON to catch host-side overruns.
#include <gtest/gtest.h>

#include <random>

#include "player/player.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "player/tables.h"
#include "player/tick_effects.h"
#include "player/voice_update.h"
#include "test_support.h"

namespace {

using namespace player;
using player_test::ModuleBuilder;

// Builds one module from the generator's next numbers. Most fields have a sensible range and a
// smaller chance of an arbitrary value, so that many modules get far enough to play while others
// strain the limits.
std::vector<uint8_t> RandomModule(std::mt19937& rng) {
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  static const char* signatures[] = {"M.K.", "FLT4", "6CHN", "8CHN", "OCTA", "", "XXXX"};
  ModuleBuilder b(signatures[pick(7)]);
  std::vector<uint8_t> orders(128);
  int patterns = 1 + pick(4);
  for (uint8_t& o : orders) o = uint8_t(pick(patterns));
  b.Song(uint8_t(pick(3) == 0 ? rng() : 1 + pick(8)), uint8_t(rng()), orders);
  for (int s = 1; s <= b.SampleCount(); ++s) {
    if (pick(3) == 0) continue;
    ModuleBuilder::Sample sample;
    // One sample in twenty gets 20000 to 64999 words; from 32768 words on, its length in bytes no
    // longer fits in 16 bits.
    sample.words = uint16_t(pick(20) == 0 ? 20000 + pick(45000) : pick(200));
    sample.finetune = uint8_t(pick(4) == 0 ? rng() : pick(16));
    sample.volume = uint8_t(pick(4) == 0 ? rng() : pick(65));
    sample.loopStart = uint16_t(pick(3) == 0 ? rng() : pick(100));
    sample.loopLength = uint16_t(pick(3) == 0 ? rng() : pick(100));
    b.SetSample(s, sample);
  }
  // One cell in four names a sample up to 255, and one in four a period up to 0xFFF, so playback
  // has to cope with numbers outside its tables.
  for (int p = 0; p < patterns; ++p)
    for (int n = 0; n < 40; ++n)
      b.Cell(p, pick(64), pick(b.Channels()), uint16_t(pick(4) == 0 ? rng() & 0xFF : pick(32)),
             uint16_t(pick(4) == 0 ? rng() & 0xFFF : PeriodTable[0][pick(36)]), uint8_t(pick(16)), uint8_t(rng()));
  std::vector<uint8_t> image = b.Build();
  // Damage: stray bytes anywhere, or a cut-off file.
  int flips = pick(3) == 0 ? pick(40) : 0;
  for (int i = 0; i < flips; ++i) image[size_t(pick(int(image.size())))] = uint8_t(rng());
  // Adding one keeps at least one byte, since pick gives 0 to size - 1; the largest pick leaves
  // the image whole.
  if (pick(4) == 0) image.resize(size_t(pick(int(image.size()))) + 1);
  return image;
}

// Song ticks with both voice passes, as the timer interrupt runs them.
void Play(int ticks) {
  // A failed ASSERT leaves only this function, so the calling test goes on with its next step.
  for (int t = 0; t < ticks; ++t) {
    SongTick();
    ASSERT_LE(song.breakPos, 63);
    ASSERT_LE(song.patternPos, 63);
    // While a pattern change is pending the order position is not checked; it has to be a valid
    // index into the 128 orders once the change is done.
    if (!song.patternPending) {
      ASSERT_LT(song.songPos, 128);
    }
    RampDownPass();
    SetUpPass();
    for (uint16_t c = 0; c < module.channelCount; ++c) {
      // These limits must hold whatever the cells ask for, as a sample number of 200 or a period
      // of 0xFFF can stand in the pattern.
      ASSERT_LE(channels[c].volume, 63);
      ASSERT_LE(channels[c].period, 907);
      ASSERT_LE(channels[c].finetuneRow, 15);
      ASSERT_LE(channels[c].sampleNum, 31);
    }
  }
}

TEST(LoaderFuzz, RandomModulesLoadAndPlaySafely) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> image = RandomModule(rng);
    bool fromFile = round % 2 == 1;
    machine::MachineConfig config;
    // About a third of the file rounds get only 4096 to 104095 bytes of DOS memory, which lets the
    // loader meet refused blocks.
    config.dosFreeBytes = fromFile && rng() % 3 == 0 ? 4096 + rng() % 100000 : 600 * 1024;
    player_test::Rig rig(config);
    rig.WriteFile("fuzz.mod", image);
    rig.Run([&] {
      uint32_t freeBefore = rig.Machine().DosServices().FreeParagraphs();
      PlayerInit();
      // A random offset starts the load at the wrong place, possibly past the end of a shortened
      // image. Even then result 1, given for a missing file or a failed seek, is not accepted.
      uint16_t result = fromFile ? LoadModuleFile("fuzz.mod", rng() % 4 == 0 ? rng() % 2000 : 0)
                                 : LoadModuleMemory(player_test::PlaceImage(image));
      EXPECT_TRUE(result == 0 || result == 3) << result;
      EXPECT_EQ(rig.Machine().DosServices().OpenFileCount(), 0);
      if (result == 0) {
        // The loader is called directly here, not through LoadModule, so the test sets the flag
        // itself before playing and freeing.
        flags.moduleLoaded = 1;
        Play(400);
        PlayerFree();
        if (fromFile) {
          EXPECT_EQ(rig.Machine().DosServices().FreeParagraphs(), freeBefore);
        }
      }
    });
  }
}

TEST(LoaderFuzz, RandomBytesAsAModuleFile) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    // The size runs from 0 to 3999 bytes, so files shorter than a header can occur too.
    std::vector<uint8_t> bytes(rng() % 4000);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    player_test::Rig rig;
    rig.WriteFile("noise.mod", bytes);
    rig.Run([&] {
      PlayerInit();
      uint16_t result = LoadModuleFile("noise.mod", 0);
      EXPECT_TRUE(result == 0 || result == 3) << result;
      if (result == 0) {
        flags.moduleLoaded = 1;
        Play(200);
      }
    });
    EXPECT_EQ(rig.Machine().DosServices().OpenFileCount(), 0);
  }
}

}  // namespace
