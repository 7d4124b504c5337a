// brontile's handling of its own options, inputs and outputs, driven as a
// user drives it: a failing encoder on the PATH, outputs that are inputs, a
// full disk, signals, a display that is not there, a wrong ULTRASND, and
// the recording's last second.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/frontends/program_run.h"
#include "tests/show/png_reader.h"
#include "tests/show/show_fixture.h"

namespace {

using frontend_test::Outcome;
using frontend_test::Program;
namespace fs = std::filesystem;

class BrontileCli : public ::testing::Test {
 protected:
  // The show's fixture files; without ffmpeg, a display or ULTRASND unless a
  // test sets them.
  // brontile --headless with these options.
  Outcome Headless(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), options.begin(), options.end());
    return Brontile(args);
  }

  Outcome Brontile(const std::vector<std::string>& args, std::vector<std::string> env = {},
                   std::function<void(pid_t)> whileRunning = nullptr) {
    Program p;
    p.argv = {BRONTILE_PROGRAM};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.folder = show_.Path();
    p.env = {"PATH=" + tools_.Path(), "DISPLAY", "WAYLAND_DISPLAY", "ULTRASND", "SDL_AUDIODRIVER=dummy"};
    p.env.insert(p.env.end(), env.begin(), env.end());
    p.timeoutSeconds = 120;
    p.whileRunning = std::move(whileRunning);
    return frontend_test::Run(p);
  }
  std::string Path(const std::string& name) const { return show_.Path() + "/" + name; }
  // The names in a recording's folder, sorted.
  std::vector<std::string> RecordingFiles(const std::string& dir) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(Path(dir), error))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Bytes(const std::string& name) const { return frontend_test::ReadFile(Path(name)); }

  show_test::FixtureFolder show_{true, true};
  // Empty at first: with PATH pointing here alone, no ffmpeg installed on the machine can be
  // found.
  frontend_test::TempFolder tools_;
};

// Counts line ends, so a last line cut off before its newline is not counted.
size_t LineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST_F(BrontileCli, AFailingEncoderCostsOnlyTheVideo) {
  // Each fake ffmpeg prints a banner for -version on standard output, as
  // the real one does; brontile's own standard output must not show it.
  const std::string head =
      "#!/bin/sh\n"
      "case \" $* \" in *\" -version \"*) echo 'ffmpeg version 0.0 fake banner'; exit 0;; esac\n";
  struct Case {
    const char* name;
    std::string script;
    const char* says;
  };
  const Case cases[] = {
      {"stops after a few frames",
       head + "case \" $* \" in *\" rawvideo \"*) head -c 3000000 >/dev/null; echo 'fake: cannot encode' >&2; exit 1;; esac\n",
       "ffmpeg stopped after 3 frames (exit status 1: fake: cannot encode)"},
      {"cannot mux",
       head + "case \" $* \" in *\" rawvideo \"*) for last; do :; done; cat > \"${last#file:}\"; exit 0;; esac\n"
              "echo 'fake: cannot mux' >&2; exit 1\n",
       "ffmpeg could not mux the sound into rec/brontile.mp4 (exit status 1: fake: cannot mux)"},
  };
  for (const Case& c : cases) {
    frontend_test::WriteFile(tools_.Path() + "/ffmpeg", c.script, true);
    fs::remove_all(Path("rec"));
    fs::create_directories(Path("rec"));
    frontend_test::WriteFile(Path("rec/brontile.mp4"), "a video of an earlier run");
    Outcome o = Brontile({"--headless", "--record", "rec"}, {"PATH=" + tools_.Path() + ":/usr/bin:/bin"});
    EXPECT_EQ(o.exitCode, 69) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("emptied rec/brontile.mp4 of an earlier run"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the video could not be made: " + std::string(c.says)), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("; rec/brontile.mp4 is left empty"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("ffmpeg version"), std::string::npos) << c.name << ": " << o.out;
    EXPECT_EQ(RecordingFiles("rec"), (std::vector<std::string>{"brontile.mp4", "brontile.wav", "events.tsv"}))
        << c.name << ": no temporary file left";
    EXPECT_EQ(fs::file_size(Path("rec/brontile.mp4")), 0u) << c.name;
    EXPECT_EQ(LineCount(Bytes("rec/events.tsv")), 20u) << c.name << ": the heading and 19 steps";
    frontend_test::WavSizes wav = frontend_test::ReadWavSizes(Path("rec/brontile.wav"));
    EXPECT_GT(wav.dataBytes, 14u * 44100 * 4) << c.name;
    EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44) << c.name;
  }
}

TEST_F(BrontileCli, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  fs::create_symlink("brontile.mod", Path("mod.link"));
  fs::create_directories(Path("rec1"));
  fs::create_symlink("../brontile.mod", Path("rec1/brontile.wav"));
  fs::create_directories(Path("rec2"));
  fs::create_hard_link(Path("brontile.dat"), Path("rec2/events.tsv"));
  fs::create_directories(Path("rec3/frames"));
  fs::create_symlink("../../brontile.dat", Path("rec3/frames/000005.png"));
  fs::create_directories(Path("rec4/frames"));
  fs::create_hard_link(Path("brontile.mod"), Path("rec4/frames/000100.png"));
  fs::create_symlink("out/events.tsv", Path("dangling"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--trace-ports", "brontile.dat"}, "--trace-ports brontile.dat is the show's pictures"},
      {{"--trace-ports", "mod.link"}, "--trace-ports mod.link is the show's module"},
      {{"--record", "rec1"}, "rec1/brontile.wav is the show's module"},
      {{"--record", "rec2"}, "rec2/events.tsv is the show's pictures"},
      {{"--record", "out", "--trace-ports", "out/events.tsv"}, "are the same file"},
      {{"--record", "out", "--trace-ports", "dangling"}, "the recording's out/events.tsv and --trace-ports dangling are the same file"},
      {{"--record", "rec3", "--png"}, "the frame rec3/frames/000005.png is the show's pictures"},
      {{"--record", "rec4", "--png"}, "the frame rec4/frames/000100.png is the show's module"},
  };
  const std::string module = Bytes("brontile.mod"), pictures = Bytes("brontile.dat");
  for (const Case& c : cases) {
    Outcome o = Headless(c.args);
    EXPECT_EQ(o.exitCode, 64) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(Bytes("brontile.mod"), module) << c.says;
    EXPECT_EQ(Bytes("brontile.dat"), pictures) << c.says;
    EXPECT_FALSE(fs::exists(Path("out"))) << c.says;
  }
}

// Opening a FIFO for reading normally blocks until a writer opens it, and here none does. A
// program that merely opened the file would hang until the timeout instead of ending with code 66.
TEST_F(BrontileCli, AShowFileThatIsAFifoIsRefusedWithoutWaiting) {
  for (const std::string name : {"brontile.mod", "brontile.dat"}) {
    // A fresh folder for each name, so that only one of the two files is a FIFO and the message
    // can be tied to it.
    show_test::FixtureFolder show(true, true);
    fs::remove(show.Path() + "/" + name);
    ASSERT_EQ(mkfifo((show.Path() + "/" + name).c_str(), 0644), 0);
    Program p;
    p.argv = {BRONTILE_PROGRAM, "--headless"};
    p.folder = show.Path();
    p.env = {"PATH=" + tools_.Path(), "DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
    p.timeoutSeconds = 30;
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 66) << name << ": " << o.err;
    EXPECT_NE(o.err.find("cannot read " + name + ": it is a FIFO, not a file"), std::string::npos) << o.err;
  }
}

TEST_F(BrontileCli, AFifoThatNoProgramReadsIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  fs::create_directories(Path("rec"));
  ASSERT_EQ(mkfifo(Path("rec/brontile.wav").c_str(), 0644), 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--trace-ports", "fifo"},
                                               std::vector<std::string>{"--record", "rec"}}) {
    Outcome o = Headless(args);
    EXPECT_EQ(o.exitCode, 74) << args[0] << ": " << o.err;
    EXPECT_NE(o.err.find("cannot write " + std::string(args[0] == "--record" ? "rec/brontile.wav" : "fifo") +
                         ": it is a FIFO that no program reads"),
              std::string::npos)
        << o.err;
  }
}

// /dev/full can be opened, but writes to it fail with "No space left on device". The error
// therefore appears at a write or flush, after the output seemed to open well, and must still end
// the show with code 74.
TEST_F(BrontileCli, AnOutputThatCannotBeWrittenStopsTheShow) {
  // The folders must exist before the run to hold the links; rec3 needs none, as only its port
  // trace fails.
  for (const char* dir : {"rec1", "rec2", "rec4/frames"}) fs::create_directories(Path(dir));
  fs::create_symlink("/dev/full", Path("rec1/brontile.wav"));
  fs::create_symlink("/dev/full", Path("rec2/events.tsv"));
  fs::create_symlink("/dev/full", Path("rec4/frames/000000.png"));
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--record", "rec1"}, "cannot write rec1/brontile.wav: No space left on device"},
      {{"--record", "rec2"}, "cannot write rec2/events.tsv: No space left on device"},
      {{"--record", "rec3", "--trace-ports", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--record", "rec4", "--png"}, "cannot write rec4/frames/000000.png"},
  };
  for (const Case& c : cases) {
    Outcome o = Headless(c.args);
    EXPECT_EQ(o.exitCode, 74) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the show stopped after"), std::string::npos) << o.err;
    // A stopped show must not also report a finished recording.
    EXPECT_EQ(o.err.find("recorded"), std::string::npos) << o.err;
  }
}

TEST_F(BrontileCli, AFullDiskStopsTheShow) {
  frontend_test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 1 MB holds about 6 s of the show's sound.
  Outcome o = Brontile({"--headless", "--record", disk.Path() + "/rec"});
  EXPECT_EQ(o.exitCode, 74) << o.err;
  EXPECT_NE(o.err.find("cannot write " + disk.Path() + "/rec/brontile.wav: No space left on device"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("the show stopped after"), std::string::npos) << o.err;
  frontend_test::WavSizes wav = frontend_test::ReadWavSizes(disk.Path() + "/rec/brontile.wav");
  EXPECT_GT(wav.dataBytes, 0u) << "the sizes of what reached the disk";
  EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44);
  EXPECT_EQ(wav.riffBytes, wav.fileBytes - 8);
}

TEST_F(BrontileCli, SignalsEndTheRecordingWithCompleteFiles) {
  fs::remove(Path("brontile.mod"));  // the show then waits for the song until its time limit
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    fs::remove_all(Path("rec"));
    fs::remove(Path("trace.txt"));
    bool sent = false;
    // The card's sound is made when the program next reaches the card; the
    // port trace grows all the time the show waits.
    Outcome o = Brontile({"--headless", "--record", "rec", "--trace-ports", "trace.txt"}, {}, [&](pid_t pid) {
      sent = frontend_test::WaitForSize(Path("trace.txt"), 4 << 20, 60) && kill(pid, signal) == 0;
    });
    ASSERT_TRUE(sent) << strsignal(signal);
    EXPECT_EQ(o.exitCode, 255) << strsignal(signal) << ": " << o.err;
    frontend_test::WavSizes wav = frontend_test::ReadWavSizes(Path("rec/brontile.wav"));
    EXPECT_GT(wav.dataBytes, 0u);
    EXPECT_EQ(wav.riffBytes, wav.fileBytes - 8) << strsignal(signal);
    EXPECT_EQ(wav.dataBytes, wav.fileBytes - 44) << strsignal(signal);
    std::string events = Bytes("rec/events.tsv");
    EXPECT_GE(LineCount(events), 2u) << "the heading and the steps made: " << events;
    EXPECT_EQ(events.back(), '\n') << events;
  }
}

TEST_F(BrontileCli, BadOptionValuesAreRefusedWithTheirRange) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--time-limit", "nan"}, "from 1 to 24,000"},  {{"--time-limit", "inf"}, "from 1 to 24,000"},
      {{"--time-limit", "-5"}, "from 1 to 24,000"},   {{"--time-limit", "0"}, "from 1 to 24,000"},
      {{"--time-limit", "0.5"}, "from 1 to 24,000"},  {{"--time-limit", "1e30"}, "from 1 to 24,000"},
      {{"--time-limit", "24001"}, "from 1 to 24,000"}, {{"--time-limit", "ten"}, "from 1 to 24,000"},
      {{"--time-limit", "0x10"}, "from 1 to 24,000"}, {{"--time-limit", " 5"}, "from 1 to 24,000"},
      {{"--scale", "0x3"}, "from 1 to 8"},            {{"--scale", "9"}, "from 1 to 8"},
      {{"--scale", " 2"}, "from 1 to 8"},             {{"--scale", "2.0"}, "from 1 to 8"},
      {{"--record", "r", "--video-crf", "52"}, "from 0 to 51"}, {{"--record", "r", "--video-crf", "-1"}, "from 0 to 51"},
      {{"--record", "r", "--video-crf", "0x12"}, "from 0 to 51"}, {{"--video-crf", "20"}, "requires --record"},
      {{"--record", ""}, "--record: needs a file name"}, {{"--trace-ports", ""}, "--trace-ports: needs a file name"},
      {{"--bogus"}, "--bogus"},                     {{"--frame-log", "f"}, "--headless excludes --frame-log"},
  };
  for (const Case& c : cases) {
    Outcome o = Headless(c.args);
    EXPECT_EQ(o.exitCode, 64) << c.says << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("1797693"), std::string::npos) << "no DBL_MAX in full: " << o.err;
    EXPECT_EQ(o.err.rfind("brontile: ", 0), 0u) << c.says << ": " << o.err;
    EXPECT_EQ(LineCount(o.err), 1u) << c.says << ": one line: " << o.err;
  }
}

TEST_F(BrontileCli, HelpAndVersionFailOnAFailedWrite) {
  for (const char* flag : {"--help", "--version"}) {
    Program p;
    p.argv = {BRONTILE_PROGRAM, flag};
    p.stdoutTo = "/dev/full";
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, 74) << flag << ": " << o.err;
    EXPECT_EQ(o.err, "brontile: cannot write standard output: No space left on device\n") << flag;
  }
}

// Without the song the show waits for its first song position for ever: a
// headless run gives up at its time limit and names the step it stood at,
// the wait for order 2, as the events log numbers it.
TEST_F(BrontileCli, TheTimeLimitNamesTheStepTheShowWaitsAt) {
  fs::remove(Path("brontile.mod"));
  Outcome o = Headless({"--record", "rec", "--time-limit", "20"});
  EXPECT_EQ(o.exitCode, 124) << o.err;
  EXPECT_NE(o.err.find("gave up after 20 s of emulated time at step 8 (wait for order 2)"), std::string::npos) << o.err;
  std::istringstream events(Bytes("rec/events.tsv"));
  std::string line, last;
  while (std::getline(events, line)) last = line;
  EXPECT_EQ(last.substr(last.find('\t')), "\t7\t\t") << "the last step finished: the palette of scene 1";
}

// The port trace on standard output with "-"; with standard output closed,
// the trace file must not take its place and the program's text with it.
TEST_F(BrontileCli, TheTraceGoesToStandardOutputOrItsOwnFileOnly) {
  Outcome dash = Headless({"--trace-ports", "-", "--time-limit", "1"});
  EXPECT_EQ(dash.exitCode, 124) << dash.err;
  EXPECT_NE(dash.out.find(" out8 0x"), std::string::npos) << dash.out.substr(0, 300);
  EXPECT_FALSE(fs::exists(Path("-")));

  Program p;
  p.argv = {BRONTILE_PROGRAM, "--headless", "--trace-ports", "trace.txt", "--time-limit", "1"};
  p.folder = show_.Path();
  p.env = {"DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
  p.stdoutIs = frontend_test::StandardOutput::kClosed;
  Outcome closed = frontend_test::Run(p);
  EXPECT_EQ(closed.exitCode, 124) << closed.err;
  std::string trace = Bytes("trace.txt");
  EXPECT_NE(trace.find(" out8 0x"), std::string::npos);
  EXPECT_EQ(trace.find("picture library"), std::string::npos) << "the program's banner in the trace";
}

TEST_F(BrontileCli, ADisplayThatNoServerAnswersRendersHeadless) {
  const std::string display = ":4242";
  // An X server for display N listens on the socket X<N> in this folder; if one were there, the
  // window might open and the fallback would go untested.
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X4242")) << "a server answers at " << display;
  Outcome o = Brontile({}, {"DISPLAY=" + display});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("no window could be opened on DISPLAY=:4242; rendering headless"), std::string::npos) << o.err;
  // No --record was given: the headless fallback picks this folder itself, and records the whole
  // show there.
  EXPECT_GT(frontend_test::ReadWavSizes(Path("brontile-recording/brontile.wav")).dataBytes, 14u * 44100 * 4);

  // A trace that cannot be written stops the show whether it would play in
  // a window or not.
  Outcome trace = Brontile({"--trace-ports", "absent/trace.txt"}, {"DISPLAY=" + display});
  // The folder does not exist, so this failure comes at the opening of the trace; it has the same
  // code 74 as a failed write.
  EXPECT_EQ(trace.exitCode, 74) << trace.err;
  EXPECT_NE(trace.err.find("cannot write absent/trace.txt: No such file or directory"), std::string::npos)
      << trace.err;
}

// The program reads ULTRASND's three characters less '0' as hexadecimal
// digits: "2A0" gives 0x310, "garbage" 0x3A52, and the card is not there.
TEST_F(BrontileCli, AWrongUltrasndIsToldOnce) {
  struct Case {
    std::vector<std::string> settings;
    std::string says;  // empty: no word of a missing card
  };
  // A variable beyond DOS's 32 KB environment block is not there for the
  // program, nor for the card.
  const std::string big = "BIG=" + std::string(40000, 'x');
  const Case cases[] = {
      {{"ULTRASND=garbage"}, "brontile: no sound card at port 0x3a52; ULTRASND=garbage (see \"The sound card's port\" in README.md)\n"},
      {{"ULTRASND=2A0"}, "brontile: no sound card at port 0x310; ULTRASND=2A0 (see"},
      {{"ULTRASND=240,1,1,11,5"}, ""},
      {{"ULTRASND"}, ""},
      {{big, "ULTRASND=240"}, ""},
      {{big, "ULTRASND=2A0"}, ""},
  };
  for (const Case& c : cases) {
    std::string setting = c.settings.back();
    Outcome o = Brontile({"--headless"}, c.settings);
    EXPECT_EQ(o.exitCode, 0) << setting << ": " << o.err;
    size_t told = 0;
    for (size_t at = o.err.find("no sound card"); at != std::string::npos; at = o.err.find("no sound card", at + 1))
      ++told;
    EXPECT_EQ(told, c.says.empty() ? 0u : 1u) << setting << ": " << o.err;
    if (!c.says.empty()) {
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
  }
}

// The top-level boxes of an MP4 file, in order: "ftyp", "moov", "mdat"...
std::vector<std::string> Mp4Boxes(const std::string& bytes) {
  std::vector<std::string> boxes;
  for (uint64_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | uint8_t(bytes[at + i]);
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | uint8_t(bytes[at + i]);
    }
    boxes.push_back(bytes.substr(at + 4, 4));
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

// A Ctrl-C at a terminal reaches the whole job; the encoder must not die of
// it, and the video holds what was recorded, its index ahead of its media
// so that it plays as it downloads.
TEST_F(BrontileCli, ACtrlCToTheWholeJobStillFinishesAStreamableVideo) {
  Program probe;
  probe.argv = {"/usr/bin/ffmpeg", "-version"};
  if (frontend_test::Run(probe).exitCode != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::remove(Path("brontile.mod"));  // the show then waits for the song until its time limit
  Program p;
  p.argv = {BRONTILE_PROGRAM, "--record", "rec", "--trace-ports", "trace.txt"};
  p.folder = show_.Path();
  p.env = {"DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
  p.ownProcessGroup = true;
  bool sent = false;
  p.whileRunning = [&](pid_t pid) {
    sent = frontend_test::WaitForSize(Path("trace.txt"), 4 << 20, 60) && kill(-pid, SIGINT) == 0;
  };
  Outcome o = frontend_test::Run(p);
  ASSERT_TRUE(sent);
  EXPECT_EQ(o.exitCode, 255) << o.err;
  EXPECT_NE(o.err.find("brontile.mp4"), std::string::npos) << o.err;
  std::vector<std::string> boxes = Mp4Boxes(Bytes("rec/brontile.mp4"));
  auto moov = std::find(boxes.begin(), boxes.end(), "moov"), mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end()) << o.err;
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat) << "moov after mdat";
}

// What the encoder is asked for, from a stand-in that logs its arguments.
TEST_F(BrontileCli, TheVideoTakesTheQualityAskedFor) {
  frontend_test::WriteFile(tools_.Path() + "/ffmpeg",
                           "#!/bin/sh\n"
                           "echo \"$*\" >> \"$(dirname \"$0\")/calls\"\n"
                           "case \" $* \" in *\" rawvideo \"*) cat >/dev/null;; esac\n"
                           "for last; do :; done; case \"$last\" in *.mp4) : > \"${last#file:}\";; esac\n",
                           true);
  struct Case {
    std::vector<std::string> args;
    const char* crf;
  };
  for (const Case& c : {Case{{}, "-crf 18 "}, Case{{"--video-crf", "30"}, "-crf 30 "}, Case{{"--video-crf", "0"}, "-crf 0 "}}) {
    fs::remove(tools_.Path() + "/calls");
    std::vector<std::string> args = {"--record", "rec"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome o = Brontile(args, {"PATH=" + tools_.Path() + ":/usr/bin:/bin"});
    EXPECT_EQ(o.exitCode, 0) << c.crf << o.err;
    std::string calls = frontend_test::ReadFile(tools_.Path() + "/calls");
    EXPECT_NE(calls.find(std::string("rawvideo")), std::string::npos) << calls;
    EXPECT_NE(calls.find(c.crf), std::string::npos) << calls;
    EXPECT_NE(calls.find("-movflags +faststart"), std::string::npos) << calls;
  }
}

// A second run into a folder being recorded to is refused: it would remove
// or overwrite the first run's files, which the first then reports.
TEST_F(BrontileCli, OneRecordingAtATimeInAFolder) {
  fs::remove(Path("brontile.mod"));  // the first run waits until it is stopped
  Outcome second;
  Outcome first = Brontile({"--record", "rec", "--time-limit", "600"}, {}, [&](pid_t pid) {
    if (frontend_test::WaitForSize(Path("rec/brontile.wav"), 44, 60)) second = Brontile({"--record", "rec"});
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(first.exitCode, 255) << first.err;
  EXPECT_EQ(second.exitCode, 74) << second.err;
  EXPECT_NE(second.err.find("brontile: rec is being recorded to by another brontile"), std::string::npos)
      << second.err;
  EXPECT_GT(frontend_test::ReadWavSizes(Path("rec/brontile.wav")).dataBytes, 0u) << "the first run's sound is whole";
}

// --record renders headless even where a window could open, and a show
// that goes headless on its own says where its files went.
TEST_F(BrontileCli, WhereAHeadlessRunsFilesGoIsAlwaysSaid) {
  Outcome record = Brontile({"--record", "rec"}, {"DISPLAY=:4242"});
  EXPECT_EQ(record.exitCode, 0) << record.err;
  EXPECT_EQ(record.err.find("window"), std::string::npos) << "no window tried: " << record.err;
  EXPECT_GT(frontend_test::ReadWavSizes(Path("rec/brontile.wav")).dataBytes, 14u * 44100 * 4);

  Outcome noDisplay = Brontile({});
  EXPECT_EQ(noDisplay.exitCode, 0) << noDisplay.err;
  EXPECT_NE(noDisplay.err.find("brontile: no display (DISPLAY and WAYLAND_DISPLAY are not set); rendering headless "
                               "to brontile-recording\n"),
            std::string::npos)
      << noDisplay.err;
}

// The program's own report stays as it was; brontile adds which file and
// which folder.
TEST_F(BrontileCli, AMissingPictureFileIsNamedWithItsFolder) {
  fs::remove(Path("brontile.dat"));
  Outcome o = Headless({});
  EXPECT_EQ(o.exitCode, 2) << o.err;
  EXPECT_NE(o.out.find("Runtime error 002 at 0003:"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("brontile: cannot open brontile.dat in " + fs::canonical(show_.Path()).string() +
                       ": No such file or directory\n"),
            std::string::npos)
      << o.err;
}

// After the show, the recording holds the text screen the show returned to
// (720 × 400) for one second, in the frames and in the sound.
TEST_F(BrontileCli, TheRecordingHoldsTheFinalTextScreenForASecond) {
  Outcome o = Brontile({"--headless", "--record", "rec", "--png"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  uint64_t last = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(Path("rec/frames")))
    last = std::max<uint64_t>(last, std::stoull(e.path().stem().string()));
  char name[32];
  std::snprintf(name, sizeof name, "rec/frames/%06llu.png", static_cast<unsigned long long>(last));
  frontend::RgbImage end = show_test::ReadPng(Path(name));
  std::snprintf(name, sizeof name, "rec/frames/%06llu.png", static_cast<unsigned long long>(last - 69));
  frontend::RgbImage secondBefore = show_test::ReadPng(Path(name));
  EXPECT_EQ(end.width, 720);
  EXPECT_EQ(end.height, 400);
  EXPECT_TRUE(end.rgb == secondBefore.rgb) << "70 frames (a second at 70.086 Hz) of the same screen";

  double wavSeconds = frontend_test::ReadWavSizes(Path("rec/brontile.wav")).dataBytes / 4 / 44100.0;
  EXPECT_NEAR(wavSeconds, double(last + 1) / 70.086, 2 / 70.0) << "the sound lasts as long as the frames";
  std::istringstream events(Bytes("rec/events.tsv"));
  std::string line, lastLine;
  while (std::getline(events, line)) lastLine = line;
  EXPECT_GE(wavSeconds * 1000, std::stod(lastLine) + 1000) << lastLine;
}


// A stand-in for ffmpeg: -version succeeds; the encoder's run takes its
// frames and makes its output file; the mux fails, so that no video is made.
const char kEncoderThatCannotMux[] =
    "#!/bin/sh\n"
    "case \" $* \" in *\" -version \"*) exit 0;; esac\n"
    "case \" $* \" in *\" rawvideo \"*) for last; do :; done; cat > \"${last#file:}\"; exit 0;; esac\n"
    "echo 'fake: cannot mux' >&2; exit 1\n";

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

// The recording never removes what it did not make: a video of an earlier
// run, a link, a FIFO or a device where the video goes, or a FIFO left
// where an earlier brontile kept its temporary video.
TEST_F(BrontileCli, NothingTheRecordingDidNotMakeIsRemoved) {
  frontend_test::WriteFile(tools_.Path() + "/ffmpeg", kEncoderThatCannotMux, true);
  struct Case {
    const char* name;
    std::string path;  // in rec/
    int exitCode;
  };
  const Case cases[] = {
      {"an earlier video", "brontile.mp4", 69},
      {"a link to the user's file", "brontile.mp4", 69},
      {"a FIFO no program reads", "brontile.mp4", 74},
      {"a device", "brontile.mp4", 69},
      {"a FIFO named as the old temporary video", ".brontile-video.mp4", 69},
  };
  for (const Case& c : cases) {
    fs::remove_all(Path("rec"));
    fs::create_directories(Path("rec"));
    const std::string path = Path("rec/" + c.path);
    frontend_test::WriteFile(Path("users.txt"), "the user's file");
    std::string kind = c.name;
    if (kind == "an earlier video") frontend_test::WriteFile(path, "a video of an earlier run");
    if (kind == "a link to the user's file") fs::create_symlink("../users.txt", path);
    if (kind.find("FIFO") != std::string::npos) ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    if (kind == "a device" && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      std::printf("the device case needs root (mknod: %s); passed over\n", std::strerror(errno));
      continue;
    }
    const PathState before = StateOf(path);
    Program p;
    p.argv = {BRONTILE_PROGRAM, "--record", "rec"};
    p.folder = show_.Path();
    p.env = {"PATH=" + tools_.Path() + ":/usr/bin:/bin", "DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
    p.timeoutSeconds = 60;
    Outcome o = frontend_test::Run(p);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.err;
    const PathState after = StateOf(path);
    EXPECT_TRUE(after.exists) << c.name;
    EXPECT_EQ(after.type, before.type) << c.name;
    EXPECT_EQ(after.inode, before.inode) << c.name;
  }
}

// ffmpeg stopped (SIGSTOP, or SIGTTOU at a terminal) stalls the frames' pipe;
// a stop signal still ends the show, ffmpeg is killed, and nothing of it is
// left: no process, no temporary file.
TEST_F(BrontileCli, AStalledEncoderCannotHoldTheShowThroughAStopSignal) {
  frontend_test::WriteFile(tools_.Path() + "/ffmpeg",
                           "#!/bin/sh\n"
                           "case \" $* \" in *\" -version \"*) exit 0;; esac\n"
                           "echo $$ > \"$(dirname \"$0\")/pid\"; kill -STOP $$; cat >/dev/null\n",
                           true);
  fs::remove(Path("brontile.mod"));  // the show waits for the song until it is stopped
  Program p;
  p.argv = {BRONTILE_PROGRAM, "--record", "rec", "--time-limit", "600"};
  p.folder = show_.Path();
  p.env = {"PATH=" + tools_.Path() + ":/usr/bin:/bin", "DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
  p.timeoutSeconds = 60;
  bool sent = false;
  p.whileRunning = [&](pid_t pid) {
    sent = frontend_test::WaitForSize(tools_.Path() + "/pid", 2, 30) && kill(pid, SIGTERM) == 0;
  };
  Outcome o = frontend_test::Run(p);
  ASSERT_TRUE(sent);
  EXPECT_EQ(o.exitCode, 255) << o.err;
  EXPECT_NE(o.err.find("brontile: the video could not be made: ffmpeg could not encode the frames (killed"),
            std::string::npos)
      << o.err;
  pid_t encoder = pid_t(std::stol(frontend_test::ReadFile(tools_.Path() + "/pid")));
  EXPECT_FALSE(frontend_test::ProcessExists(encoder)) << "ffmpeg " << encoder << " was left running";
  if (frontend_test::ProcessExists(encoder)) kill(encoder, SIGKILL);
  EXPECT_EQ(RecordingFiles("rec"), (std::vector<std::string>{"brontile.wav", "events.tsv"}));
}

// ffmpeg reads a name as an option ("-x"), a protocol ("pipe:", "file:x")
// or standard output ("-") unless told otherwise: every path it is given is
// an absolute file: URL in the recording's folder. It runs in a session of
// its own, with no terminal to stop it.
TEST_F(BrontileCli, EveryPathTheEncoderIsGivenIsAFileInTheRecording) {
  frontend_test::WriteFile(tools_.Path() + "/ffmpeg",
                           "#!/bin/sh\n"
                           "case \" $* \" in *\" -version \"*) exit 0;; esac\n"
                           "log=\"$(dirname \"$0\")/calls\"\n"
                           "echo \"session $(cut -d' ' -f6 /proc/$$/stat) $$\" >> \"$log\"\n"
                           "previous=; for a; do [ \"$previous\" = -i ] && echo \"path $a\" >> \"$log\"; previous=$a; done\n"
                           "echo \"path $a\" >> \"$log\"\n"
                           "case \" $* \" in *\" rawvideo \"*) cat >/dev/null;; esac\n"
                           ": > \"${a#file:}\"\n",
                           true);
  for (const std::string dir : {"rec", "file:x", "file:", "-", "-dash", "pipe:"}) {
    fs::remove(tools_.Path() + "/calls");
    Outcome o = Brontile({"--record=" + dir}, {"PATH=" + tools_.Path() + ":/usr/bin:/bin"});
    EXPECT_EQ(o.exitCode, 0) << dir << ": " << o.err;
    EXPECT_GT(frontend_test::ReadWavSizes(Path(dir + "/brontile.wav")).dataBytes, 0u) << dir;
    std::istringstream calls(frontend_test::ReadFile(tools_.Path() + "/calls"));
    int paths = 0;
    for (std::string word, a, b; calls >> word;) {
      if (word == "session") {
        calls >> a >> b;
        EXPECT_EQ(a, b) << dir << ": ffmpeg shares brontile's session";
        continue;
      }
      std::getline(calls, a);
      a = a.substr(1);
      ++paths;
      if (a == "pipe:0") continue;
      EXPECT_EQ(a.rfind("file:" + Path(dir) + "/", 0), 0u) << dir << ": " << a;
    }
    EXPECT_EQ(paths, 5) << dir << ": the encoder's input and output, the mux's two inputs and output";
  }
}

// The severe case of the above, with the real ffmpeg: a folder named like a
// protocol, and in the folder it would have meant a link to the show's
// module. The module stays as it was; the video is in the folder named.
TEST_F(BrontileCli, ARecordingFolderNamedLikeAProtocolIsAFolder) {
  Program probe;
  probe.argv = {"/usr/bin/ffmpeg", "-version"};
  if (frontend_test::Run(probe).exitCode != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::create_directories(Path("x"));
  fs::create_symlink("../brontile.mod", Path("x/brontile.mp4"));
  const std::string module = Bytes("brontile.mod");
  Outcome o = Brontile({"--record", "file:x"}, {"PATH=" + tools_.Path() + ":/usr/bin:/bin"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Bytes("brontile.mod") == module) << "brontile.mod was written over";
  std::vector<std::string> boxes = Mp4Boxes(Bytes("file:x/brontile.mp4"));
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "moov"), boxes.end()) << o.err;
  EXPECT_EQ(RecordingFiles("x"), std::vector<std::string>{"brontile.mp4"});
}

// A full disk leaves every frame a whole picture: none cut short, none empty.
TEST_F(BrontileCli, AFullDiskLeavesEveryFrameWhole) {
  frontend_test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  Outcome o = Brontile({"--headless", "--record", disk.Path() + "/rec", "--png"});
  EXPECT_EQ(o.exitCode, 74) << o.err;
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  int frames = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(disk.Path() + "/rec/frames")) {
    std::string bytes = frontend_test::ReadFile(e.path().string());
    ++frames;
    EXPECT_EQ(e.path().extension(), ".png") << e.path();
    // A whole PNG ends with its IEND chunk (its length, name and CRC).
    EXPECT_TRUE(bytes.size() >= 12 && bytes.compare(bytes.size() - 8, 4, "IEND") == 0)
        << e.path() << " is not a whole picture (" << bytes.size() << " bytes)";
  }
  EXPECT_GT(frames, 0);
}

// What brontile says names the real reason, in one line of its own.
TEST_F(BrontileCli, EveryMessageNamesTheRealReasonInOneLine) {
  struct Case {
    const char* name;
    std::string ffmpeg;  // a stand-in's script; empty: none
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {"ffmpeg's own lines",
       "#!/bin/sh\ncase \" $* \" in *\" -version \"*) exit 0;; esac\n"
       "cat >/dev/null; printf 'fake: first\\nfake: second\\n\\nfake: the last word\\n' >&2; exit 1\n",
       {"--record", "rec"}, 69, "ffmpeg could not encode the frames (exit status 1: fake: the last word)"},
      {"an ffmpeg that cannot be started", "not a program", {"--record", "rec"}, 69,
       "brontile: no video: cannot start ffmpeg: Permission denied"},
      {"an ffmpeg whose libraries do not load",
       "#!/bin/sh\necho 'ffmpeg: error while loading shared libraries: libavdevice.so.59' >&2; exit 127\n",
       {"--record", "rec"}, 69,
       "brontile: no video: ffmpeg does not run (exit status 127: ffmpeg: error while loading shared libraries: "
       "libavdevice.so.59)"},
      {"frames/ a file", "", {"--record", "filed", "--png"}, 74,
       "brontile: cannot make the folder filed/frames: it is a file"},
      {"the time limit while the pictures load", "", {"--headless", "--time-limit", "1"}, 124,
       "brontile: gave up after 1 s of emulated time at step 5 (black hold)\n"},
  };
  fs::create_directories(Path("filed"));
  frontend_test::WriteFile(Path("filed/frames"), "a file");
  for (const Case& c : cases) {
    fs::remove_all(Path("rec"));
    fs::remove(tools_.Path() + "/ffmpeg");
    if (!c.ffmpeg.empty()) {
      frontend_test::WriteFile(tools_.Path() + "/ffmpeg", c.ffmpeg, c.ffmpeg[0] == '#');
      if (c.ffmpeg[0] != '#') fs::permissions(tools_.Path() + "/ffmpeg", fs::perms::owner_read);
    }
    // The stand-in alone on the PATH, where it is what there is to start.
    Outcome o = Brontile(c.args, {"PATH=" + tools_.Path() + (c.ffmpeg[0] == '#' ? ":/usr/bin:/bin" : "")});
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << ": " << o.err;
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("brontile: ", 0), 0u) << c.name << ": a line not brontile's: " << line;
  }
}

// The show's own runtime error names the file and its folder; a folder
// removed under the show says so, and a song that never comes names why.
TEST_F(BrontileCli, AMissingFileIsToldWithWhereItWasLookedFor) {
  Program gone;
  gone.argv = {"/bin/sh", "-c", "mkdir gone && cd gone && rmdir ../gone && exec \"$0\" --headless", BRONTILE_PROGRAM};
  gone.folder = tools_.Path();
  gone.env = {"DISPLAY", "WAYLAND_DISPLAY", "ULTRASND"};
  Outcome o = frontend_test::Run(gone);
  EXPECT_EQ(o.exitCode, 2) << o.err;
  EXPECT_NE(o.err.find("brontile: cannot open brontile.dat in the current folder (No such file or directory): "),
            std::string::npos)
      << o.err;

  fs::remove(Path("brontile.mod"));
  Outcome noSong = Headless({"--time-limit", "5"});
  EXPECT_EQ(noSong.exitCode, 124) << noSong.err;
  EXPECT_NE(noSong.err.find("(wait for order 2): the song never got there: cannot read brontile.mod: No such file "
                            "or directory\n"),
            std::string::npos)
      << noSong.err;
}

}  // namespace
