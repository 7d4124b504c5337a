// Where modplay's song begins and ends as the command line asks: a start
// past the order list's end, a song played without end, and the long silent
// passes that measure a song, which a stop signal must end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "player/effect.h"
#include "tests/frontends/program_run.h"
#include "test_support.h"

namespace {

using frontend_test::Outcome;
using frontend_test::Program;
using player_test::ModuleBuilder;

std::string Bytes(const ModuleBuilder& b) {
  std::vector<uint8_t> bytes = b.Build();
  return std::string(bytes.begin(), bytes.end());
}

// One held note; `orders` entries of one pattern at `speed`: 64 x speed
// ticks of 20 ms each.
std::string Song(int orders, int speed) {
  ModuleBuilder b("M.K.");
  b.SetSample(1, ModuleBuilder::Sample{.words = 16, .volume = 64, .loopStart = 0, .loopLength = 16});
  b.Song(uint8_t(orders), 0, std::vector<uint8_t>(size_t(orders), 0));
  b.Cell(0, 0, 0, 1, 428).Cell(0, 0, 1, 0, 0, player::kSetSpeed, uint8_t(speed));
  return Bytes(b);
}

class ModplaySongLimits : public ::testing::Test {
 protected:
  Outcome Modplay(const std::vector<std::string>& args, std::function<void(pid_t)> whileRunning = nullptr) {
    Program p;
    p.argv = {MODPLAY_PROGRAM};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.folder = folder_.Path();
    p.env = {"SDL_AUDIODRIVER=dummy"};
    p.timeoutSeconds = 30;
    p.whileRunning = std::move(whileRunning);
    return frontend_test::Run(p);
  }
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

  frontend_test::TempFolder folder_;
};

// Three entries: --start 3 and beyond would start past the list's end and
// stop at the first row, a few milliseconds of nothing.
TEST_F(ModplaySongLimits, AStartPastTheOrderListsEndIsRefused) {
  frontend_test::WriteFile(Path("three.mod"), Song(3, 1));
  const std::vector<std::vector<std::string>> ways = {
      {"-o", "out.wav"}, {"--wav", "out.wav"}, {"--info"}, {}};  // render, info, live
  for (const std::vector<std::string>& way : ways) {
    for (const char* start : {"3", "127"}) {
      std::vector<std::string> args = way;
      args.insert(args.end(), {"--start", start, "three.mod"});
      Outcome o = Modplay(args);
      std::string shown = testing::PrintToString(args);
      EXPECT_EQ(o.exitCode, 2) << shown << ": " << o.err;
      EXPECT_NE(o.err.find("modplay: three.mod: --start " + std::string(start) +
                           " is past the end of the song's order list (its last entry is 2)"),
                std::string::npos)
          << shown << ": " << o.err;
      EXPECT_EQ(o.out.find("duration"), std::string::npos) << shown;
      EXPECT_FALSE(std::filesystem::exists(Path("out.wav"))) << shown;
    }
  }
  Outcome last = Modplay({"-o", "out.wav", "--start", "2", "three.mod"});
  EXPECT_EQ(last.exitCode, 0) << "the last entry still plays: " << last.err;
}

// --info of a song looped without end says so, with one round's length,
// and ends at once rather than measuring forever.
TEST_F(ModplaySongLimits, InfoOfALoopedSongTellsARoundAndEnds) {
  frontend_test::WriteFile(Path("three.mod"), Song(3, 1));
  Outcome o = Modplay({"--info", "--loop", "three.mod"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  // The first tick at 21 ms, then three entries of 64 rows at speed 1: 21 +
  // 3 x 64 x 20 = 3,861 of the player's milliseconds, 3.8604 s.
  EXPECT_NE(o.out.find("duration: without end (--loop), a round 0:03.860 as this player plays it"), std::string::npos)
      << o.out;
}

// A pass of 100 rounds of a song ten minutes long takes seconds: SIGTERM
// ends it as it ends every run, with 143 and no duration.
TEST_F(ModplaySongLimits, AStopSignalEndsALongInfoPass) {
  frontend_test::WriteFile(Path("long.mod"), Song(128, 31));  // 128 x 40 s, cut to 10 minutes a round
  Outcome o = Modplay({"--info", "--repeat", "100", "long.mod"}, [](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(o.exitCode, 128 + SIGTERM) << o.err;
  EXPECT_EQ(o.out.find("duration"), std::string::npos) << o.out;
}

}  // namespace
