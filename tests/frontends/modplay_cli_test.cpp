// modplay's handling of its own options, inputs and outputs, driven as a
// user drives it: bad values, outputs that are inputs, inputs that are not
// files, a full disk, signals, and what its times and rows mean.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include "player/effect.h"
#include "tests/frontends/program_run.h"
#include "test_support.h"

namespace {

using frontend_test::Outcome;
using frontend_test::Program;
using player_test::ModuleBuilder;
using namespace player;  // the effects by name

std::string ModuleBytes(const ModuleBuilder& b) {
  std::vector<uint8_t> bytes = b.Build();
  return std::string(bytes.begin(), bytes.end());
}

ModuleBuilder SineModule() {
  ModuleBuilder b("M.K.");
  ModuleBuilder::Sample sine{.words = 16, .volume = 64, .loopStart = 0, .loopLength = 16};
  for (int i = 0; i < 32; ++i) sine.data.push_back(uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 32)))));
  b.SetSample(1, sine);
  b.Cell(0, 0, 0, 1, 428);
  return b;
}

class ModplayCli : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = folder_.Path() + "/song.mod";
    frontend_test::WriteFile(module_, ModuleBytes(SineModule()));
  }
  Program ModplayProgram(const std::vector<std::string>& args) const {
    Program p;
    p.argv = {MODPLAY_PROGRAM};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.folder = folder_.Path();
    p.env = {"SDL_AUDIODRIVER=dummy"};
    p.timeoutSeconds = 60;
    return p;
  }
  Outcome Modplay(const std::vector<std::string>& args, std::function<void(pid_t)> whileRunning = nullptr,
                  const std::string& stdoutTo = "") {
    Program p = ModplayProgram(args);
    p.stdoutTo = stdoutTo;
    p.whileRunning = std::move(whileRunning);
    return frontend_test::Run(p);
  }
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

  frontend_test::TempFolder folder_;
  std::string module_;
};

TEST_F(ModplayCli, BadOptionValuesAreRefusedWithTheirRange) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::string range = "from 0.001 to 24,000";
  const Case cases[] = {
      {{"--seconds", "nan"}, "from 0.001 to 24,000"},   {{"--seconds", "inf"}, "from 0.001 to 24,000"},
      {{"--seconds", "-1"}, "from 0.001 to 24,000"},    {{"--seconds", "0"}, "from 0.001 to 24,000"},
      {{"--seconds", "1e30"}, "from 0.001 to 24,000"},  {{"--seconds", "0.0001"}, "from 0.001 to 24,000"},
      {{"--seconds", "4294968"}, "from 0.001 to 24,000"}, {{"--seconds", "24001"}, "from 0.001 to 24,000"},
      {{"--seconds", "3x"}, "from 0.001 to 24,000"},    {{"--seconds", "0x10"}, "from 0.001 to 24,000"},
      {{"--seconds", " 5"}, "from 0.001 to 24,000"},    {{"--seconds", "1e1"}, "from 0.001 to 24,000"},
      {{"--seconds", "5."}, "from 0.001 to 24,000"},    {{"--wav", ""}, "--wav: needs a file name"},
      {{"--trace-ports", ""}, "--trace-ports: needs a file name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"song.mod", "--wav", "out.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome o = Modplay(args);
    std::string shown = c.args[0] + " '" + c.args[1] + "'";
    EXPECT_EQ(o.exitCode, 2) << shown << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << shown << ": " << o.err;
    EXPECT_EQ(o.err.find("1797693"), std::string::npos) << "no DBL_MAX in full: " << o.err;
    EXPECT_EQ(o.err.rfind("modplay: ", 0), 0u) << shown << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << shown << ": one line: " << o.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav"))) << shown;
  }
}

TEST_F(ModplayCli, AnOutputThatIsTheModuleOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  std::filesystem::create_symlink("song.mod", Path("link.mod"));
  std::filesystem::create_hard_link(module_, Path("hard.mod"));
  std::filesystem::create_directory(Path("sub"));
  std::filesystem::create_symlink("a.wav", Path("dangling"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"song.mod", "--wav", "a.wav", "--trace-ports", "dangling"}, "--trace-ports dangling and --wav a.wav are the same file"},
      {{"song.mod", "--wav", "-", "--rows"}, "--rows - and --wav - are the same file"},
      {{"song.mod", "--wav", "song.mod"}, "--wav song.mod is the module"},
      {{"song.mod", "--wav", "./sub/../song.mod"}, "is the module"},
      {{"song.mod", "--wav", "link.mod"}, "--wav link.mod is the module"},
      {{"link.mod", "--wav", "hard.mod"}, "--wav hard.mod is the module"},
      {{"song.mod", "--wav", "a.wav", "--trace-ports", "song.mod"}, "--trace-ports song.mod is the module"},
      {{"song.mod", "--wav", "a.wav", "--trace-ports", "sub/../a.wav"}, "are the same file"},
      {{"song.mod", "--trace-ports", "hard.mod"}, "--trace-ports hard.mod is the module"},
  };
  const std::string before = frontend_test::ReadFile(module_);
  for (const Case& c : cases) {
    Outcome o = Modplay(c.args);
    EXPECT_EQ(o.exitCode, 2) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(frontend_test::ReadFile(module_), before) << c.says;
    EXPECT_FALSE(std::filesystem::exists(Path("a.wav"))) << c.says;
  }
}

TEST_F(ModplayCli, AModuleThatIsNotAFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(Path("fifo.mod").c_str(), 0644), 0);
  std::filesystem::create_directory(Path("folder.mod"));
  // DOS would open back/slash.mod for the name back\slash.mod.
  std::filesystem::create_directory(Path("back"));
  frontend_test::WriteFile(Path("back/slash.mod"), ModuleBytes(SineModule()));
  frontend_test::WriteFile(Path("back\\slash.mod"), ModuleBytes(SineModule()));
  struct Case {
    std::string module;
    const char* says;
  };
  for (const Case& c : {Case{"fifo.mod", "it is a FIFO"}, Case{"folder.mod", "it is a folder"},
                        Case{"absent.mod", "No such file"},
                        Case{"back\\slash.mod", "DOS reads the backslash in its name as a folder separator"}}) {
    for (bool live : {false, true}) {
      std::vector<std::string> args = {c.module};
      if (!live) args.insert(args.end(), {"--wav", "out.wav"});
      Outcome o = Modplay(args);
      EXPECT_EQ(o.exitCode, 1) << c.module << (live ? " live" : " --wav") << ": " << o.err;
      EXPECT_NE(o.err.find("cannot open " + c.module + ": " + c.says), std::string::npos) << o.err;
      EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
    }
  }
}

TEST_F(ModplayCli, AnOutputThatCannotBeWrittenStopsTheRun) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  using frontend_test::StandardOutput;
  struct Case {
    std::vector<std::string> args;
    std::string says;
    std::string stdoutTo;
    StandardOutput stdoutIs = StandardOutput::kKept;
  };
  const Case cases[] = {
      {{"--wav", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--wav", "out.wav", "--trace-ports", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--trace-ports", "/dev/full"}, "cannot write /dev/full: No space left on device"},  // live
      {{"--wav", "fifo"}, "cannot write fifo: it is a FIFO that no program reads"},
      {{"--wav", "out.wav", "--trace-ports", "fifo"}, "cannot write fifo: it is a FIFO that no program reads"},
      {{"--wav", "out.wav", "--rows"}, "cannot write standard output: No space left on device", "/dev/full"},
      {{"--wav", "out.wav", "--ticks"}, "cannot write standard output: Broken pipe", "", StandardOutput::kReaderGone},
      {{"--rows"}, "cannot write standard output: Broken pipe", "", StandardOutput::kReaderGone},  // live
      {{"--wav", "out.wav", "--rows"}, "cannot write standard output: Bad file descriptor", "", StandardOutput::kClosed},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Path("out.wav"));
    std::vector<std::string> args = {"song.mod", "--seconds", "600"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Program p = ModplayProgram(args);
    p.stdoutTo = c.stdoutTo;
    p.stdoutIs = c.stdoutIs;
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 5) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    if (!std::filesystem::exists(Path("out.wav"))) continue;
    // Stopped at the failure, long before the 600 s, with a whole file.
    frontend_test::WavSizes wav = frontend_test::ReadWavSizes(Path("out.wav"));
    EXPECT_LT(wav.dataBytes, 60u * 44100 * 4) << c.says;
    EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44) << c.says;
    EXPECT_EQ(wav.riffBytes, wav.fileBytes - 8) << c.says;
  }
}

TEST_F(ModplayCli, HelpAndVersionFailOnAFailedWrite) {
  for (const char* flag : {"--help", "--version"}) {
    Program p = ModplayProgram({flag});
    p.stdoutTo = "/dev/full";
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 5) << flag << ": " << o.err;
    EXPECT_EQ(o.err, "modplay: cannot write standard output: No space left on device\n") << flag;
  }
}

// "-" is standard output; a WAV file's sizes are written at its end, so
// --wav - needs standard output to be a file.
TEST_F(ModplayCli, ADashIsStandardOutput) {
  const std::string out = Path("stdout.bin");
  Outcome wav = Modplay({"song.mod", "--seconds", "1", "--wav", "-"}, nullptr, out);
  EXPECT_EQ(wav.exitCode, 0) << wav.err;
  frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(out);
  EXPECT_NEAR(double(sizes.dataBytes / 4), 44093, 5);
  EXPECT_EQ(sizes.dataBytes, sizes.fileBytes - 44);
  EXPECT_FALSE(std::filesystem::exists(Path("-")));

  Outcome trace = Modplay({"song.mod", "--seconds", "1", "--wav", "a.wav", "--trace-ports", "-"});
  EXPECT_EQ(trace.exitCode, 0) << trace.err;
  const std::string first = trace.out.substr(0, trace.out.find('\n'));
  EXPECT_NE(first.find(" out8 0x220 0x3 "), std::string::npos) << trace.out.substr(0, 200);  // the reset's first access
  EXPECT_FALSE(std::filesystem::exists(Path("-")));

  Program toPipe = ModplayProgram({"song.mod", "--seconds", "1", "--wav", "-"});
  toPipe.stdoutIs = frontend_test::StandardOutput::kReaderGone;
  Outcome refused = frontend_test::Run(toPipe);
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_NE(refused.err.find("modplay: --wav -: standard output is a pipe or a terminal"), std::string::npos)
      << refused.err;
}

TEST_F(ModplayCli, AFullDiskStopsTheRender) {
  frontend_test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 1 MB holds about 6 s of sound.
  Outcome o = Modplay({"song.mod", "--seconds", "60", "--wav", disk.Path() + "/out.wav"});
  EXPECT_EQ(o.exitCode, 5) << o.err;
  EXPECT_NE(o.err.find("cannot write " + disk.Path() + "/out.wav: No space left on device"), std::string::npos)
      << o.err;
  frontend_test::WavSizes wav = frontend_test::ReadWavSizes(disk.Path() + "/out.wav");
  EXPECT_GT(wav.dataBytes, 0u) << "the sizes of what reached the disk";
  EXPECT_EQ(wav.dataBytes % 4, 0u);
  EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44);
  EXPECT_EQ(wav.riffBytes, wav.fileBytes - 8);
}

// On ext4 the WAV file's blocks are reserved ahead of its writes; the file
// keeps none past its end, whether the render ends or the disk fills.
TEST_F(ModplayCli, OnExt4AWavFileKeepsNoBlockPastItsEnd) {
  struct Case {
    int diskMegabytes;
    const char* seconds;
    int exitCode;
  };
  for (const Case& c : {Case{16, "10", 0}, Case{2, "60", 5}}) {
    frontend_test::Ext4Disk disk(c.diskMegabytes);
    if (!disk.Mounted()) GTEST_SKIP() << "no ext4 file system can be made and mounted here";
    const std::string wav = disk.Path() + "/out.wav";
    Outcome o = Modplay({"song.mod", "--seconds", c.seconds, "--wav", wav});
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
    struct stat file {};
    ASSERT_EQ(stat(wav.c_str(), &file), 0);
    EXPECT_GT(file.st_size, 1 << 20) << c.seconds;
    EXPECT_LE(uint64_t(file.st_blocks) * 512, (uint64_t(file.st_size) + 4095) / 4096 * 4096)
        << c.seconds << " s on " << c.diskMegabytes << " MB: blocks held past the end";
    frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(wav);
    EXPECT_EQ(sizes.dataBytes, sizes.fileBytes - 44) << c.seconds;
    EXPECT_EQ(sizes.riffBytes, sizes.fileBytes - 8) << c.seconds;
  }
}

TEST_F(ModplayCli, SignalsEndTheRenderWithACompleteWavFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    const std::string wav = Path("long.wav");
    std::filesystem::remove(wav);  // the size to wait for is this run's
    bool sent = false;
    Outcome o = Modplay({"song.mod", "--wav", "long.wav", "--seconds", "20000"}, [&](pid_t pid) {
      sent = frontend_test::WaitForSize(wav, 2 << 20, 30) && kill(pid, signal) == 0;
    });
    ASSERT_TRUE(sent) << strsignal(signal);
    EXPECT_EQ(o.exitCode, 128 + signal) << strsignal(signal) << ": " << o.err;
    frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(wav);
    EXPECT_GE(sizes.fileBytes, 2u << 20);
    EXPECT_EQ(sizes.riffBytes, sizes.fileBytes - 8) << strsignal(signal);
    EXPECT_EQ(sizes.dataBytes, sizes.fileBytes - 44) << strsignal(signal);
  }
}

// The player's millisecond is one interrupt of its 1,000.15 Hz timer (1,193
// clocks of 1,193,182 Hz): ten "seconds" are 10,000 interrupts, 9.99847 s,
// 440,933 frames at 44,100 Hz (and a few of the wait for the first
// interrupt), where ten real seconds would be 441,000.
TEST_F(ModplayCli, SecondsCountThePlayersTimerInterrupts) {
  Outcome o = Modplay({"song.mod", "--wav", "ten.wav", "--seconds", "10"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(Path("ten.wav"));
  EXPECT_NEAR(double(sizes.dataBytes / 4), 440933, 5);
}

// Orders 0, 1, 2, 1: order 0's row 1 jumps to order 2 (B02), whose row 1
// breaks to row 3 of the next (D03). A row holding a jump or a break reads
// as row 63, and a jump's order as its target less one.
TEST_F(ModplayCli, RowsShowWhatTheShowReadsAtJumpsAndBreaks) {
  ModuleBuilder b = SineModule();
  b.Song(4, 0, {0, 1, 2, 1});
  b.Cell(0, 1, 1, 0, 0, kPositionJump, 0x02).Cell(2, 1, 1, 0, 0, kPatternBreak, 0x03);
  frontend_test::WriteFile(Path("jumps.mod"), ModuleBytes(b));
  Outcome o = Modplay({"jumps.mod", "--wav", "jumps.wav", "--rows"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::vector<std::vector<long>> expected = {{21, 0, 0}, {141, 1, 63}, {261, 2, 0}, {381, 2, 63}};
  for (long row = 3; row < 64; ++row) expected.push_back({501 + 120 * (row - 3), 3, row});
  EXPECT_EQ(player_test::NumberLines(o.out), expected);
}

// ALSA's library writes its complaints to standard error unless told not
// to; what it said ends up inside modplay's one line.
TEST_F(ModplayCli, AMissingSoundDeviceIsOneLineOfModplaysOwn) {
  Program p = ModplayProgram({module_});
  p.env = {"SDL_AUDIODRIVER=alsa", "AUDIODEV=modplay_no_such_device"};
  Outcome o = frontend_test::Run(p);
  EXPECT_EQ(o.exitCode, 6);
  EXPECT_TRUE(std::regex_match(o.err, std::regex(R"(modplay: no sound device \(ALSA: [^\n]*\(Unknown PCM )"
                                                 R"(modplay_no_such_device\)\); --wav renders to a file instead\n)")))
      << o.err;
}

}  // namespace
