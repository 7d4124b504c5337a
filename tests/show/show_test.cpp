// The whole show, headless on the assembled PC, with small fixture files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"
#include "machine/vga/frame_render.h"
#include "platform/hw/vga.h"
#include "platform/runtime.h"
#include "show/show.h"
#include "tests/show/show_fixture.h"

namespace {

using machine::Clocks;

// One step mark of the show; order and row are -1 for a step that did not wait for a song
// position.
struct Mark {
  Clocks at;
  int step;
  int order, row;
};

// Everything the tests look at, copied out so that it outlives the machine, which is gone when
// RunShow returns.
struct ShowRun {
  machine::ProgramResult result;
  std::string console;
  std::vector<Mark> marks;
  std::vector<int16_t> sound;
  uint64_t frameHash = 1469598103934665603ull;
  uint64_t frames = 0;
  int64_t bannerRetrace = -1;  // first retrace at which the banner is on the text screen
  int64_t firstMarkRetrace = -1;
  machine::Frame beforeFirstZoom;  // the screen when the wait for order 2 ended
  uint8_t finalMode = 0;
  platform::FarPtr finalTimerVector{};
  uint32_t finalDivisor = 0;
};

// Joins the characters of all 80 x 25 cells, two bytes apart with the attribute skipped, into one
// string without line ends. It reads text memory whatever the video mode.
bool TextScreenHolds(machine::RealModeMemory& mem, const char* text) {
  std::string screen;
  for (unsigned i = 0; i < 80 * 25; ++i) screen += char(mem.Byte(platform::vga::kTextSegment, uint16_t(2 * i)));
  return screen.find(text) != std::string::npos;
}

// quitAtStep: the machine is asked to quit (as a closed window does) when
// that step has finished; 0 for never.
ShowRun RunShow(const std::string& folder, Clocks timeLimit = 0, int quitAtStep = 0) {
  ShowRun run;
  machine::MachineConfig config;
  config.currentDirectory = folder;
  config.timeLimit = timeLimit;
  machine::StandardPc pc(config);
  char* text = nullptr;
  size_t size = 0;
  // The stream sets text and size only when it is flushed or closed, so they must not be read
  // before the fclose below.
  std::FILE* console = open_memstream(&text, &size);
  pc.machine.DosServices().SetConsoleEcho(console);
  machine::CollectingSink sink;
  pc.card.SetSink(&sink);
  uint64_t lastRetrace = 0;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
    lastRetrace = n;
    ++run.frames;
    for (uint8_t byte : frame.rgb) run.frameHash = (run.frameHash ^ byte) * 1099511628211ull;
    // The check for a negative value keeps the first sighting and spares the later frames the
    // search.
    if (run.bannerRetrace < 0 && TextScreenHolds(pc.machine.Memory(), "2.0")) run.bannerRetrace = int64_t(n);
  });
  pc.machine.SetMarkListener([&](Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    int step = what - kMarkShowStep;
    // Marks carry a clock time, not a retrace, so the number of the latest frame dates the first
    // one.
    if (run.marks.empty()) run.firstMarkRetrace = int64_t(lastRetrace);
    run.marks.push_back({now, step, a == 0xFFFF ? -1 : a, b == 0xFFFF ? -1 : b});
    // Step 8 is marked when its wait for order 2 ends, so the picture is still unzoomed.
    if (step == 8) run.beforeFirstZoom = pc.vga.Snapshot();
    // Steps count from 1, so the default of 0 never matches.
    if (step == quitAtStep) pc.machine.RequestQuit();
  });
  run.result = pc.machine.Run(platform::AsProgram(ShowMain));
  // Lets the card catch up with the machine's final time; otherwise the end of the sound could be
  // absent from the sink.
  pc.card.RunUntil(pc.machine.Now());
  std::fclose(console);
  run.console.assign(text, size);
  std::free(text);
  run.sound = sink.samples;
  run.finalMode = pc.machine.BiosServices().VideoMode();
  // The timer is interrupt 8, whose vector lies at 8 x 4 = 0x20, offset word first and segment
  // after it.
  run.finalTimerVector = {pc.machine.Memory().Word(0, 0x20), pc.machine.Memory().Word(0, 0x22)};
  run.finalDivisor = pc.machine.Timer().Divisor();
  return run;
}

TEST(Show, CompleteRunFollowsTheSongToTheLastPositionAndEndsInTextMode) {
  show_test::FixtureFolder folder(true, true);
  ShowRun run = RunShow(folder.Path());
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_EQ(run.result.reason, machine::StopReason::kExited);
  EXPECT_EQ(run.finalMode, 3);

  std::vector<int> steps;
  for (const Mark& m : run.marks) steps.push_back(m.step);
  std::vector<int> all;
  // Each step must be marked exactly once and in order, as the whole lists are compared.
  for (int s = 1; s <= 19; ++s) all.push_back(s);
  EXPECT_EQ(steps, all);
  struct Wait {
    int step, order, row;
  } waits[] = {{8, 2, 0}, {10, 4, 0}, {17, 6, 0}, {19, 7, 63}};
  for (const Wait& w : waits) {
    auto m = std::find_if(run.marks.begin(), run.marks.end(), [&](const Mark& k) { return k.step == w.step; });
    ASSERT_NE(m, run.marks.end());
    EXPECT_EQ(m->order, w.order) << "step " << w.step;
    EXPECT_EQ(m->row, w.row) << "step " << w.step;
  }
  // The fades and zooms take their retraces: two fade-ins of 256 retraces and
  // two zooms of 124 at 70 Hz are more than 10 s.
  EXPECT_GT(run.marks.back().at, machine::FromMilliseconds(10000));

  bool sounded = false;
  for (int16_t s : run.sound) sounded |= s != 0;
  EXPECT_TRUE(sounded);
}

// Counts both ends: with the banner first seen at retrace 10, the 64th wait ends at retrace 73,
// and 73 - 10 + 1 = 64.
TEST(Show, BannerComesBeforeThe64RetracePause) {
  show_test::FixtureFolder folder(true, true);
  ShowRun run = RunShow(folder.Path());
  // Searching backwards from position 0 can match only at the start, so nothing may be printed
  // before the banner.
  EXPECT_EQ(run.console.rfind("brontile picture library 2.0\n", 0), 0u) << run.console;
  ASSERT_GE(run.bannerRetrace, 0);
  // The banner is on the screen at retrace k; the 64 waits end at retraces
  // k .. k + 63, and only then does the show go on.
  EXPECT_GE(run.firstMarkRetrace - run.bannerRetrace + 1, 64);
}

TEST(Show, SceneOnePictureIsOnScreenInSlotOnesPaletteBeforeTheZoom) {
  show_test::FixtureFolder folder(true, true);
  ShowRun run = RunShow(folder.Path());
  const machine::Frame& f = run.beforeFirstZoom;
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  std::vector<show_test::FixturePicture> pictures = show_test::FixturePictures();
  const show_test::FixturePicture& one = pictures[0];
  // A failed ASSERT leaves only this lambda, so the loops go on to the next pixel.
  auto expectColour = [&](int x, int y, uint8_t colour) {
    const uint8_t* p = f.Pixel(x, y);
    for (int c = 0; c < 3; ++c)
      ASSERT_EQ(p[c], machine::ScaleLevel(one.palette[3 * size_t(colour) + size_t(c)])) << x << "," << y;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Picture one is 40 x 30 with its corner at (40, 45), so it covers columns 40 to 79 and rows
      // 45 to 74.
      bool inside = x >= 40 && x < 40 + one.width && y >= 45 && y < 45 + one.height;
      // The surround tests the palette too: colour 0 has red level 0 in picture one but 16, 32 and
      // 48 in the others.
      expectColour(x, y, inside ? one.pixels[size_t(y - 45) * one.width + size_t(x - 40)] : 0);
    }
  }
}

TEST(Show, TwoRunsGiveTheSameSoundAndFrames) {
  show_test::FixtureFolder folder(true, true);
  ShowRun a = RunShow(folder.Path());
  ShowRun b = RunShow(folder.Path());
  // The fades and zooms alone take 2 x 256 + 2 x 124 = 760 retraces, so this rules out two runs
  // that agree only because both stopped early.
  EXPECT_GT(a.frames, 700u);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.frameHash, b.frameHash);
  EXPECT_EQ(a.sound, b.sound);
}

// The error exit must still undo the player's set-up: the timer vector points to the BIOS handler
// again and the divisor is back at the full 65536, about 18.2 ticks a second.
TEST(Show, MissingPictureFileIsRuntimeError2WithTheTimerRemoved) {
  show_test::FixtureFolder folder(true, false);
  ShowRun run = RunShow(folder.Path());
  EXPECT_EQ(run.result.exitCode, 2);
  EXPECT_NE(run.console.find("Runtime error 002 at "), std::string::npos) << run.console;
  EXPECT_EQ(run.finalTimerVector.segment, machine::Bios::kSegment);
  EXPECT_EQ(run.finalTimerVector.offset, machine::Bios::kTimerHandlerOffset);
  EXPECT_EQ(run.finalDivisor, 65536u);
  EXPECT_EQ(run.finalMode, 3);
}

// The quit is requested from within the mark of step 8, and no later step may be marked. Vector,
// divisor and video mode must be restored just as after an error.
TEST(Show, QuitDuringTheZoomStopsThePlayerAndReturnsToTextMode) {
  show_test::FixtureFolder folder(true, true);
  ShowRun run = RunShow(folder.Path(), 0, 8);
  EXPECT_EQ(run.result.exitCode, 255);
  EXPECT_EQ(run.result.reason, machine::StopReason::kQuit);
  EXPECT_EQ(run.marks.back().step, 8);
  EXPECT_EQ(run.finalMode, 3);
  EXPECT_EQ(run.finalTimerVector.segment, machine::Bios::kSegment);
  EXPECT_EQ(run.finalTimerVector.offset, machine::Bios::kTimerHandlerOffset);
  EXPECT_EQ(run.finalDivisor, 65536u);
}

// Without a module there is no song to reach order 2, so the wait of step 8 holds until the 20 s
// limit stops the machine. The missing song is not a runtime error, unlike the missing pictures.
TEST(Show, MissingModuleStartsTheShowAndEndsAtTheTimeLimit) {
  show_test::FixtureFolder folder(false, true);
  ShowRun run = RunShow(folder.Path(), machine::FromMilliseconds(20000));
  EXPECT_EQ(run.result.reason, machine::StopReason::kTimeLimit);
  EXPECT_EQ(run.console.find("Runtime error"), std::string::npos);
  // Needed before back(), which is undefined on an empty vector.
  ASSERT_FALSE(run.marks.empty());
  EXPECT_EQ(run.marks.back().step, 7);  // the pictures came up; the wait for order 2 never ends
  EXPECT_EQ(run.finalMode, 3);
}

}  // namespace
