// modplay's handling of its own options, inputs and outputs, driven as a
// user drives it: bad values, outputs that are inputs, inputs that are not
// files, a full disk, signals, and what its times and rows mean.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// WriteFile takes a string. The iterator pair keeps the full length, so zero bytes inside the
// module do not cut it short.
std::string ModuleBytes(const ModuleBuilder& b) {
  std::vector<uint8_t> bytes = b.Build();
  return std::string(bytes.begin(), bytes.end());
}

// One sine cycle in 32 signed bytes, so 16 words, looped from end to end: the single note in row 0
// has no end of its own. The peak fits a signed byte: step 8 gives 100, step 24 gives -100, stored
// as 156.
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
  for (const char* fifo : {"fifo", "fifo.wav", "fifo.flac"}) ASSERT_EQ(mkfifo(Path(fifo).c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/full", Path("full.wav"));
  using frontend_test::StandardOutput;
  struct Case {
    std::vector<std::string> args;
    std::string says;
    std::string stdoutTo;
    StandardOutput stdoutIs = StandardOutput::kKept;
  };
  const Case cases[] = {
      {{"-o", "full.wav"}, "cannot write full.wav: No space left on device"},
      {{"--wav", "out.wav", "--trace-ports", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--trace-ports", "/dev/full"}, "cannot write /dev/full: No space left on device"},  // live
      {{"-o", "fifo.wav"}, "cannot write fifo.wav: it is a FIFO that no program reads"},
      {{"-o", "fifo.flac"}, "cannot write fifo.flac: it is a FIFO that no program reads"},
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
  EXPECT_NE(refused.err.find("modplay: --wav -: standard output is a pipe, and a WAV file's sizes are written at "
                             "its end"),
            std::string::npos)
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
  // A frame is two 16-bit samples, 4 bytes. The tolerance of 5 frames is well below the 67 that
  // separate 440,933 from 441,000.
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


// What a path is, to see that a run left it as it was: its type and inode.
struct PathState {
  bool exists = false;
  mode_t type = 0;
  ino_t inode = 0;
};
PathState StateOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, mode_t(st.st_mode & S_IFMT), st.st_ino};
}

// A module whose 256 patterns DOS has not the memory for: the program ends
// before the song starts. The module check would refuse it; --force hands it
// to the player.
std::string GreedyModule() {
  std::vector<uint8_t> greedy = ModuleBuilder("8CHN").Order(0, 255).Build();
  greedy.resize(1084);
  return std::string(greedy.begin(), greedy.end());
}

// A render that never starts may remove only a file it made itself: what
// was there before stays (a file holding a whole WAV of nothing), and a link,
// a FIFO or a device is never removed.
TEST_F(ModplayCli, ARenderThatNeverStartsRemovesNothingItDidNotMake) {
  frontend_test::WriteFile(Path("greedy.mod"), GreedyModule());
  frontend_test::WriteFile(Path("target"), "the user's file");
  enum Kind { kEarlierFile, kLinkToAFile, kFifoWithAReader, kDevice };
  for (Kind kind : {kEarlierFile, kLinkToAFile, kFifoWithAReader, kDevice}) {
    const std::string out = Path("out.wav");
    std::filesystem::remove(out);
    int reader = -1;
    if (kind == kEarlierFile) frontend_test::WriteFile(out, "an earlier render");
    if (kind == kLinkToAFile) std::filesystem::create_symlink("target", out);
    if (kind == kFifoWithAReader) {
      ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
      reader = open(out.c_str(), O_RDONLY | O_NONBLOCK);
    }
    if (kind == kDevice && mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      std::printf("the device case needs root (mknod: %s); passed over\n", std::strerror(errno));
      continue;
    }
    const PathState before = StateOf(out);
    Outcome o = Modplay({"greedy.mod", "--force", "-o", "out.wav"});
    if (reader >= 0) close(reader);
    EXPECT_EQ(o.exitCode, 3) << kind << ": " << o.err;
    EXPECT_NE(o.err.find("needs more memory than DOS has free"), std::string::npos) << o.err;
    const PathState after = StateOf(out);
    EXPECT_TRUE(after.exists) << kind;
    EXPECT_EQ(after.type, before.type) << kind;
    EXPECT_EQ(after.inode, before.inode) << kind;
    if (kind == kEarlierFile || kind == kLinkToAFile) {
      frontend_test::WavSizes wav = frontend_test::ReadWavSizes(out);
      EXPECT_EQ(wav.fileBytes, 44u) << kind << ": a whole WAV of nothing";
      EXPECT_EQ(wav.dataBytes, 0u) << kind;
    }
  }
}

// Every wait on an output or an input ends at a stop signal: an output
// that is a FIFO no program reads is refused at once, and a reader that
// takes nothing (of the sound, the trace, the ticks) or a playlist's writer
// that sends nothing holds the run only until SIGTERM.
TEST_F(ModplayCli, AStopSignalEndsEveryWait) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* fifo;       // a FIFO the run opens, held by the test without reading from it
    bool stdoutStalls;      // standard output a pipe no one reads
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"a FLAC file on a FIFO no program reads", {"song.mod", "-o", "nobody.flac"}, nullptr, false, 5,
       "cannot write nobody.flac: it is a FIFO that no program reads"},
      {"a WAV stream to a reader that takes nothing", {"song.mod", "--seconds", "600", "-o", "stalled.wav"},
       "stalled.wav", false, 143, ""},
      {"the trace to a reader that takes nothing", {"song.mod", "--seconds", "600", "--wav", "a.wav", "--trace-ports", "stalled"},
       "stalled", false, 143, ""},
      {"the ticks to a pipe no one reads", {"song.mod", "--seconds", "600", "--wav", "a.wav", "--ticks"}, nullptr,
       true, 143, ""},
      {"a playlist whose writer sends nothing", {"--playlist", "stalled.m3u", "--wav", "a.wav"}, "stalled.m3u", false,
       143, "cannot read the playlist stalled.m3u: a stop signal came while waiting for it"},
  };
  for (const char* fifo : {"nobody.flac", "stalled.wav", "stalled", "stalled.m3u"})
    ASSERT_EQ(mkfifo(Path(fifo).c_str(), 0644), 0);
  for (const Case& c : cases) {
    std::filesystem::remove(Path("a.wav"));
    Program p = ModplayProgram(c.args);
    p.timeoutSeconds = 20;
    // The test's end of the FIFO, or of standard output's pipe: open, never read or written.
    int held = c.fifo ? open(Path(c.fifo).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    int pipeFds[2] = {-1, -1};
    if (c.stdoutStalls) {
      ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
      p.stdoutIs = frontend_test::StandardOutput::kDescriptor;
      p.stdoutFd = pipeFds[1];
    }
    bool sent = false;
    if (c.exitCode == 143)
      p.whileRunning = [&](pid_t pid) {
        // Once the run has the file open and waits: on the playlist's
        // writer, or on a reader, having filled all there is room for.
        bool waiting = c.fifo ? frontend_test::WaitForOpenFile(pid, Path(c.fifo), 10) : true;
        if (waiting && std::string(c.fifo ? c.fifo : "").find(".m3u") == std::string::npos)
          waiting = frontend_test::WaitForFullPipe(c.fifo ? held : pipeFds[0], 10);
        sent = waiting && kill(pid, SIGTERM) == 0;
      };
    Outcome o = frontend_test::Run(p);
    if (held >= 0) close(held);
    for (int fd : pipeFds)
      if (fd >= 0) close(fd);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.err;
    if (c.exitCode == 143) EXPECT_TRUE(sent) << c.name;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << ": " << o.err;
  }
}

// Standard output, a FIFO and the playlist are known by what they are,
// whatever they are called: two outputs that are one file, or an output
// that is the playlist, are refused before anything is written.
TEST_F(ModplayCli, EveryFileIsKnownByItsIdentityWhateverItIs) {
  ASSERT_EQ(mkfifo(Path("fifo.wav").c_str(), 0644), 0);
  frontend_test::WriteFile(Path("list.m3u"), "song.mod\n");
  std::filesystem::create_symlink("list.m3u", Path("list.link"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"song.mod", "-o", "-", "--trace-ports", "/dev/stdout"}, "--trace-ports /dev/stdout and -o - are the same file"},
      {{"song.mod", "-o", "-", "--trace-ports", "/proc/self/fd/1"},
       "--trace-ports /proc/self/fd/1 and -o - are the same file"},
      {{"song.mod", "--rows", "--trace-ports", "/dev/stdout"}, "--rows - and --trace-ports /dev/stdout are the same file"},
      {{"song.mod", "-o", "fifo.wav", "--trace-ports", "fifo.wav"}, "--trace-ports fifo.wav and -o fifo.wav are the same file"},
      {{"--playlist", "list.m3u", "--wav", "list.m3u"}, "--wav list.m3u is the playlist (list.m3u)"},
      {{"--playlist", "list.m3u", "--wav", "a.wav", "--trace-ports", "list.link"},
       "--trace-ports list.link is the playlist (list.m3u)"},
  };
  for (const Case& c : cases) {
    // Standard output a pipe, as in "modplay ... | reader".
    Program p = ModplayProgram(c.args);
    p.stdoutIs = frontend_test::StandardOutput::kPipe;
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 2) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(frontend_test::ReadFile(Path("list.m3u")), "song.mod\n") << c.says;
    EXPECT_EQ(o.out.size(), 0u) << c.says;
    EXPECT_FALSE(std::filesystem::exists(Path("a.wav"))) << c.says;
  }
}

// Every number is read by the one decimal reader both programs share, and
// a list of channels takes one argument, not the file after it.
TEST_F(ModplayCli, EveryNumberIsDecimal) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--gain", "nan"}, "'nan' is not a number of dB from -40 to 40"},
      {{"--gain", "inf"}, "'inf' is not a number of dB from -40 to 40"},
      {{"--gain", "1e1"}, "'1e1' is not a number of dB from -40 to 40"},
      {{"--gain", "+5"}, "'+5' is not a number of dB from -40 to 40"},
      {{"--gain", "5."}, "'5.' is not a number of dB from -40 to 40"},
      {{"--start", "0x3"}, "'0x3' is not a whole number from 0 to 127"},
      {{"--start", " 2"}, "' 2' is not a whole number from 0 to 127"},
      {{"--start", "+5"}, "'+5' is not a whole number from 0 to 127"},
      {{"--repeat", "0x2"}, "'0x2' is not a whole number from 1 to 100"},
      {{"--stereo", "0x64"}, "'0x64' is not a whole number from 0 to 200"},
      {{"--mute", "1,0x2"}, "'0x2' is not a whole number from 1 to 8"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"song.mod", "--seconds", "1", "--wav", "out.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome o = Modplay(args);
    EXPECT_EQ(o.exitCode, 2) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav"))) << c.says;
  }
  // The channels first, the file after them; a gain below zero.
  Outcome muted = Modplay({"--mute", "1,3", "song.mod", "--gain", "-6.5", "--seconds", "1", "--wav", "out.wav"});
  EXPECT_EQ(muted.exitCode, 0) << muted.err;
  EXPECT_GT(frontend_test::ReadWavSizes(Path("out.wav")).dataBytes, 44000u * 4);
}

// The program is handed its file's name in its command tail, which carries
// blanks, tabs and quotes; a name the tail cannot hold beside every switch
// is refused, not cut.
TEST_F(ModplayCli, AnyNameTheHostOpensPlays) {
  const std::string bytes = frontend_test::ReadFile(module_);
  for (const std::string name : {"my song.mod", "tab\there.mod", "say \"hi\".mod", "\"quoted\".mod", " lead.mod"}) {
    frontend_test::WriteFile(Path(name), bytes);
    Outcome render = Modplay({name, "--seconds", "1", "--wav", "out.wav"});
    EXPECT_EQ(render.exitCode, 0) << name << ": " << render.err;
    EXPECT_NEAR(double(frontend_test::ReadWavSizes(Path("out.wav")).dataBytes / 4), 44093, 5) << name;
    Outcome info = Modplay({name, "--info"});
    EXPECT_EQ(info.exitCode, 0) << name << ": " << info.err;
    EXPECT_NE(info.out.find("duration: 0:"), std::string::npos) << name << ": " << info.out;
  }
  const std::string longName = std::string(96, 'n') + ".mod";
  frontend_test::WriteFile(Path(longName), bytes);
  Outcome tooLong = Modplay({longName, "--start", "127", "--repeat", "100", "--force", "--ticks", "--seconds",
                             "1.125", "--wav", "out.wav"});
  EXPECT_EQ(tooLong.exitCode, 1) << tooLong.err;
  EXPECT_NE(tooLong.err.find("the file name is longer than the 90 characters the program's command tail holds"),
            std::string::npos)
      << tooLong.err;
}

// A stream is written on from where standard output stands: text before it
// stays, a file opened with >> gets a WAV stream (its sizes cannot be written
// back), and a pipe left non-blocking by another program is waited on.
TEST_F(ModplayCli, StandardOutputIsWrittenOnFromWhereItIs) {
  const std::string text = "earlier text\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int openFlags;        // standard output as a file holding the text; 0: a non-blocking pipe
    int exitCode;
    uint32_t dataSize;    // the header's data size: the real one, or the streaming 0xFFFFFFFF
  };
  const uint32_t kReal = 0;
  const Case cases[] = {
      {"--wav - past earlier text", {"--wav", "-"}, O_WRONLY, 0, kReal},
      {"-o - past earlier text", {"-o", "-"}, O_WRONLY, 0, kReal},
      {"-o - appended", {"-o", "-"}, O_WRONLY | O_APPEND, 0, 0xFFFFFFFFu},
      {"--wav - appended", {"--wav", "-"}, O_WRONLY | O_APPEND, 2, kReal},
      {"-o - to a non-blocking pipe", {"-o", "-"}, 0, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"song.mod", "--seconds", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Program p = ModplayProgram(args);
    int fd = -1;
    if (c.openFlags) {
      frontend_test::WriteFile(Path("stdout.bin"), text);
      fd = open(Path("stdout.bin").c_str(), c.openFlags);
      lseek(fd, 0, SEEK_END);
      p.stdoutIs = frontend_test::StandardOutput::kDescriptor;
      p.stdoutFd = fd;
    } else {
      p.stdoutIs = frontend_test::StandardOutput::kNonBlockingPipe;
    }
    Outcome o = frontend_test::Run(p);
    if (fd >= 0) close(fd);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.err;
    std::string bytes = c.openFlags ? frontend_test::ReadFile(Path("stdout.bin")) : o.out;
    std::string prefix = c.openFlags ? text : "";
    if (bytes.substr(0, prefix.size()) != prefix) {
      ADD_FAILURE() << c.name << ": the text before the run is gone";
      continue;
    }
    if (c.exitCode != 0) {
      EXPECT_EQ(bytes.size(), text.size()) << c.name << ": nothing written";
      continue;
    }
    std::string wav = bytes.substr(prefix.size());
    if (wav.size() < 44) {
      ADD_FAILURE() << c.name << ": no WAV header";
      continue;
    }
    EXPECT_EQ(wav.substr(0, 4), "RIFF") << c.name;
    uint32_t dataSize = 0;
    for (int i = 3; i >= 0; --i) dataSize = dataSize << 8 | uint8_t(wav[40 + size_t(i)]);
    EXPECT_EQ(dataSize, c.dataSize == kReal ? uint32_t(wav.size() - 44) : c.dataSize) << c.name;
    EXPECT_NEAR(double(wav.size() - 44) / 4, 88186, 5) << c.name << ": the whole song";
  }
}

// A full disk leaves every file readable to its last whole block: the FLAC
// file to its last whole frame, the trace to its last whole line (the WAV
// file's sizes: AFullDiskStopsTheRender).
TEST_F(ModplayCli, AFullDiskLeavesEveryFileWholeToItsLastBlock) {
  frontend_test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Case {
    std::vector<std::string> args;
    std::string file;
  };
  const std::string d = disk.Path();
  const Case cases[] = {
      {{"-o", d + "/out.flac"}, d + "/out.flac"},
      {{"--wav", "out.wav", "--trace-ports", d + "/trace.txt"}, d + "/trace.txt"},
  };
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(d)) std::filesystem::remove(e.path());
    std::vector<std::string> args = {"song.mod", "--seconds", "60"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome o = Modplay(args);
    EXPECT_EQ(o.exitCode, 5) << c.file << ": " << o.err;
    EXPECT_NE(o.err.find("cannot write " + c.file + ": No space left on device"), std::string::npos) << o.err;
    std::string bytes = frontend_test::ReadFile(c.file);
    EXPECT_GT(bytes.size(), 100000u) << c.file;
    if (bytes.empty()) continue;
    if (c.file.ends_with(".flac")) {
      // ffmpeg's decoder says nothing of a file that ends on a whole frame.
      std::string errors = Path("decoder.txt");
      std::string command = "ffmpeg -nostdin -v error -i '" + c.file + "' -f null - 2>'" + errors + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
      EXPECT_EQ(frontend_test::ReadFile(errors), "") << c.file;
    } else {
      EXPECT_EQ(bytes.back(), '\n') << c.file << " ends inside a line";
    }
  }
}

// libsndfile, with the codecs it links, costs a short render a good part
// of its time to load: a WAV render does without it, and a FLAC file loads
// it when it is opened (the loader's own account of what it loads).
TEST_F(ModplayCli, OnlyAFlacFileLoadsTheSoundFileLibrary) {
  for (const char* output : {"out.wav", "out.flac"}) {
    Program p = ModplayProgram({"song.mod", "--seconds", "1", "-o", output});
    p.env.push_back("LD_DEBUG=files");
    p.env.push_back("LD_DEBUG_OUTPUT=" + Path("loaded"));
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 0) << output << ": " << o.err;
    std::string loaded;
    for (const auto& e : std::filesystem::directory_iterator(folder_.Path()))
      if (e.path().filename().string().starts_with("loaded.")) loaded += frontend_test::ReadFile(e.path().string());
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "the loader told nothing";
    const bool flac = std::string(output).ends_with(".flac");
    EXPECT_EQ(loaded.find("libsndfile") != std::string::npos, flac) << output;
    for (const auto& e : std::filesystem::directory_iterator(folder_.Path()))
      if (e.path().filename().string().starts_with("loaded.")) std::filesystem::remove(e.path());
  }
}

// Two renders into one file at once would mix their blocks: the second is
// refused while the first writes, and the first's file stays whole.
TEST_F(ModplayCli, ASecondRenderIntoAFileBeingWrittenIsRefused) {
  std::filesystem::create_symlink("long.wav", Path("link.wav"));
  Outcome second, third;
  Outcome first = Modplay({"song.mod", "--wav", "long.wav", "--seconds", "20000"}, [&](pid_t pid) {
    if (frontend_test::WaitForSize(Path("long.wav"), 1 << 20, 30)) {
      second = Modplay({"song.mod", "--wav", "long.wav", "--seconds", "5"});
      third = Modplay({"song.mod", "-o", "link.wav", "--seconds", "5"});
    }
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(first.exitCode, 143) << first.err;
  for (const Outcome& o : {second, third}) {
    EXPECT_EQ(o.exitCode, 5) << o.err;
    EXPECT_NE(o.err.find(": another program is writing it"), std::string::npos) << o.err;
  }
  frontend_test::WavSizes wav = frontend_test::ReadWavSizes(Path("long.wav"));
  EXPECT_GE(wav.fileBytes, 1u << 20);
  EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44);
}


// What modplay says names the real reason in one line of its own: the
// host's errno where DOS only knows it could not open, standard output's
// failure, the host running out of memory; a playlist line is its path,
// without a byte-order mark or blanks around it.
TEST_F(ModplayCli, EveryMessageNamesTheRealReasonInOneLine) {
  frontend_test::WriteFile(Path("list.m3u"), "\xEF\xBB\xBFsong.mod  \t\r\n");
  // One line of 15 MB: more than the memory left under the limit below.
  frontend_test::WriteFile(Path("huge.m3u"), std::string(15 << 20, 'a'));
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const char* stdoutTo;  // empty: kept
    bool stdoutClosed;
    int exitCode;
    std::string says;      // the whole of standard error
  };
  const std::string m = MODPLAY_PROGRAM;
  const Case cases[] = {
      {"-o - to a full device", {m, "song.mod", "--seconds", "1", "-o", "-"}, "/dev/full", false, 5,
       "modplay: cannot write standard output: No space left on device; the run stopped there\n"},
      {"--info to a full device", {m, "song.mod", "--info"}, "/dev/full", false, 5,
       "modplay: cannot write standard output: No space left on device\n"},
      {"--info to a closed standard output", {m, "song.mod", "--info"}, "", true, 5,
       "modplay: cannot write standard output: Bad file descriptor\n"},
      {"a playlist's mark and blanks", {m, "--playlist", "list.m3u", "--seconds", "1", "--wav", "out.wav"}, "", false,
       0, ""},
      {"the host out of memory", frontend_test::WithLimit("-v", 20000, {m, "--playlist", "huge.m3u", "--info"}), "",
       false, 8, "modplay: out of memory\n"},
  };
  for (const Case& c : cases) {
    Program p = ModplayProgram({});
    p.argv = c.argv;
    if (c.stdoutTo[0]) p.stdoutTo = c.stdoutTo;
    if (c.stdoutClosed) p.stdoutIs = frontend_test::StandardOutput::kClosed;
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.err;
    EXPECT_EQ(o.err, c.says) << c.name;
  }
  // Too few descriptors, at every count where the program starts (below it
  // the system's loader fails, exit code 127; how many the test's own
  // parent leaves open differs): when the module cannot be opened, the
  // reason is the host's.
  int told = 0;
  for (int descriptors = 4; descriptors <= 12; ++descriptors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"song.mod", "--seconds", "1", "--wav", "out.wav"},
          std::vector<std::string>{"song.mod", "--info"}}) {
      std::vector<std::string> argv = {m};
      argv.insert(argv.end(), args.begin(), args.end());
      Program p = ModplayProgram({});
      p.argv = frontend_test::WithLimit("-n", descriptors, argv);
      Outcome o = frontend_test::Run(p);
      std::string shown = std::to_string(descriptors) + " descriptors, " + args.back();
      if (o.exitCode == 127) continue;
      if (o.exitCode == 0) {
        EXPECT_EQ(o.err, "") << shown;
        EXPECT_EQ(o.out.find("unknown"), std::string::npos) << shown << ": " << o.out;
        continue;
      }
      EXPECT_EQ(o.exitCode, 1) << shown << ": " << o.err;
      EXPECT_EQ(o.err, "modplay: cannot open song.mod: Too many open files\n") << shown;
      ++told;
    }
  }
  EXPECT_GT(told, 0) << "no count of descriptors was too few";
}

}  // namespace
