// modplay live on a terminal: a pseudo-terminal types the keys and reads the
// status line; SDL's disk driver stands for the sound device and keeps what
// it was given in a file, as the device would have played it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "test_support.h"

namespace {

using player_test::ModuleBuilder;

// The sample loops over its whole length, 128 words or 256 bytes, so `period` must divide 256 for
// the loop to join without a click: 32 gives 8 whole cycles, 16 gives 16. The peak of 100 stays
// inside int8_t.
ModuleBuilder::Sample Sine(int period) {
  ModuleBuilder::Sample s{.words = 128, .volume = 64, .loopStart = 0, .loopLength = 128};
  for (int i = 0; i < 256; ++i) s.data.push_back(uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / period)))));
  return s;
}

// Channel 1 a sine of 32 samples a cycle, channel 2 one of 16, both held
// for the whole song: 64 rows at speed 31, about 40 s.
std::vector<uint8_t> TwoTones() {
  ModuleBuilder b("M.K.");
  b.SetSample(1, Sine(32)).SetSample(2, Sine(16));
  // The speed cell sits on row 0, so "speed 31" in the status line also tells a test that the song
  // has begun. 64 rows x 31 ticks x 20 ms is 39.7 s, longer than the 20 s one ReadUntil may wait.
  b.Cell(0, 0, 0, 1, 428).Cell(0, 0, 1, 2, 428).Cell(0, 0, 2, 0, 0, 0xF, 31);
  return b.Build();
}

// The squared amplitude of one frequency in a stretch of the left channel,
// through a Hann window so that the other tone does not leak in.
double Power(const std::vector<int16_t>& lr, size_t from, size_t to, double hz) {
  // Goertzel's recurrence: s1 and s2 are the last two outputs of a resonator tuned to `hz`, which
  // gives one frequency without a whole transform. `to` must lie above `from`, and `lr` must hold
  // 2 * to values.
  double w = 2 * M_PI * hz / 44100, s1 = 0, s2 = 0;
  double n = double(to - from);
  for (size_t i = from; i < to; ++i) {
    double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i - from) / n);
    double s0 = hann * lr[2 * i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // A sine of amplitude A under a Hann window comes out with magnitude A * n / 4, so 16 / (n * n)
  // turns the square into A * A whatever the length. A result of 1000 * 1000 thus means amplitude
  // 1000.
  return 16 * (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / (n * n);
}

class ModplayTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/modplay_terminal_XXXXXX";
    dir_ = mkdtemp(pattern);
    std::vector<uint8_t> bytes = TwoTones();
    std::ofstream(dir_ + "/tones.mod", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  void TearDown() override {
    // Still positive when a test gave up before Wait(); the child is killed and reaped here,
    // before its folder is removed.
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::filesystem::remove_all(dir_);
  }

  // modplay on the module files named, tones.mod by default.
  void Start(std::vector<std::string> files = {"tones.mod"}) {
    std::vector<std::string> args = {"modplay"};
    for (const std::string& f : files) args.push_back(dir_ + "/" + f);
    // The child gets the pseudo-terminal as its standard input, output and error; the test keeps
    // the other end in master_.
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      // Set after the fork, so the test process keeps its own environment.
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", (dir_ + "/sound.raw").c_str(), 1);
      std::vector<char*> argv;
      // argv points into the strings of `args`, which must stay unchanged until execv.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(MODPLAY, argv.data());
      // Reached when execv fails. _exit skips the exit handlers copied from the test process, and
      // Wait() then returns 127.
      _exit(127);
    }
  }

  // Reads the terminal until `done` holds for what it has shown (at most 20 s).
  bool ReadUntil(const std::function<bool(const std::string&)>& done) {
    // 2000 waits of 10 ms make the 20 s; output that arrives sooner shortens a turn. `done` is
    // asked again after a silent turn too, so it may also watch something else, such as the growth
    // of the sound file.
    for (int waited = 0; waited < 2000; ++waited) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        // Once the child has gone, the read fails or ends, and what was shown up to then decides.
        if (n <= 0) return done(shown_);
        shown_.append(buffer, size_t(n));
      }
      if (done(shown_)) return true;
    }
    return false;
  }
  void Type(const char* keys) { ASSERT_EQ(write(master_, keys, std::strlen(keys)), ssize_t(std::strlen(keys))); }
  // The status lines shown so far, the newest last.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    size_t at = 0;
    // A status line is what stands between a carriage return and the erase-to-end-of-line
    // sequence: "\rabc\x1b[K" gives "abc". One whose end has not been read yet is left for a later
    // call.
    while ((at = shown_.find('\r', at)) != std::string::npos) {
      size_t end = shown_.find("\x1b[K", at);
      if (end == std::string::npos) break;
      if (end > at + 1) lines.push_back(shown_.substr(at + 1, end - at - 1));
      at = end;
    }
    return lines;
  }
  int Wait() {
    int status = 0;
    waitpid(child_, &status, 0);
    // Forgets the reaped process, so that TearDown does not signal a number that may belong to
    // another by then.
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<int16_t> Sound() const {
    std::ifstream in(dir_ + "/sound.raw", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> lr(bytes.size() / 2);
    std::memcpy(lr.data(), bytes.data(), lr.size() * 2);
    return lr;
  }
  // Four bytes a frame: two channels of 16 bits. Before the file exists this is 0, so a test can
  // poll it from the start.
  size_t SoundFrames() const {
    std::error_code e;
    uintmax_t bytes = std::filesystem::file_size(dir_ + "/sound.raw", e);
    return e ? 0 : size_t(bytes) / 4;
  }

  std::string dir_;
  pid_t child_ = -1;
  int master_ = -1;
  std::string shown_;
};

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(ModplayTerminal, PauseStopsTheClockAndQRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReadUntil([](const std::string& s) { return s.find("speed 31") != std::string::npos; })) << shown_;
  // The master end reports the settings that modplay made on its own end.
  termios during{};
  ASSERT_EQ(tcgetattr(master_, &during), 0);
  EXPECT_FALSE(during.c_lflag & ECHO) << "typed keys are not echoed";
  EXPECT_FALSE(during.c_lflag & ICANON);

  Type(" ");
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return Count(StatusLines(), "[paused]") >= 6; })) << shown_;
  std::vector<std::string> lines = StatusLines();
  std::vector<std::string> paused;
  for (const std::string& l : lines)
    if (l.find("[paused]") != std::string::npos) paused.push_back(l);
  // The status goes on being drawn while paused, and shows the same moment.
  for (size_t k = 1; k < paused.size(); ++k) EXPECT_EQ(paused[k], paused[1]);
  std::string pausedAt = paused[1].substr(0, paused[1].find("  order"));

  Type(" ");
  // Losing the mark is not enough: the text before "  order" must also have moved on from the
  // paused moment.
  ASSERT_TRUE(ReadUntil([&](const std::string&) {
    std::vector<std::string> now = StatusLines();
    return !now.empty() && now.back().find("[paused]") == std::string::npos && now.back().substr(0, now.back().find("  order")) != pausedAt;
  })) << shown_;

  Type("q");
  // A condition that does not come true reads on until modplay closes the terminal, so its last
  // output cannot block its exit.
  ReadUntil([](const std::string&) { return false; });
  EXPECT_EQ(Wait(), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(master_, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO) << "echo back on after q";
  EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST_F(ModplayTerminal, MuteSilencesExactlyThatChannel) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return SoundFrames() > 22050; })) << shown_;
  // Taken before the key is typed, so the first stretch measured holds both tones.
  size_t bothUntil = SoundFrames();
  Type("1");
  ASSERT_TRUE(ReadUntil([this](const std::string&) {
    std::vector<std::string> lines = StatusLines();
    return !lines.empty() && lines.back().find("speed 31 tempo 125  m") != std::string::npos;
  })) << shown_;
  size_t mutedFrom = SoundFrames() + 4410;  // past what the device still held
  // Half a second more, so that the second stretch is there in full.
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return SoundFrames() > mutedFrom + 22050; }));
  Type("q");
  ReadUntil([](const std::string&) { return false; });
  EXPECT_EQ(Wait(), 0);

  std::vector<int16_t> sound = Sound();
  // Period 428 with 32 and 16 samples a cycle: 261 Hz and 523 Hz.
  double low = 8363.0 / 32, high = 2 * low;
  double lowBefore = Power(sound, 11025, bothUntil, low), highBefore = Power(sound, 11025, bothUntil, high);
  double lowAfter = Power(sound, mutedFrom, mutedFrom + 22050, low), highAfter = Power(sound, mutedFrom, mutedFrom + 22050, high);
  EXPECT_GT(lowBefore, 1000.0 * 1000.0) << "channel 1 heard before the key";
  EXPECT_GT(highBefore, 1000.0 * 1000.0) << "channel 2 heard";
  // These are squared amplitudes: 1e-4 here is a hundredth of the amplitude, and the 10 % below
  // about 5 %.
  EXPECT_LT(lowAfter, lowBefore * 1e-4) << "channel 1 is silent";
  EXPECT_NEAR(highAfter, highBefore, highBefore * 0.1) << "channel 2 plays on as before";
  std::printf("amplitude at 261 Hz %.0f, then %.1f; at 523 Hz %.0f, then %.0f\n", std::sqrt(lowBefore), std::sqrt(lowAfter),
              std::sqrt(highBefore), std::sqrt(highAfter));
}

TEST_F(ModplayTerminal, AStopSignalRestoresTheTerminalToo) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return !StatusLines().empty(); })) << shown_;
  termios during{};
  ASSERT_EQ(tcgetattr(master_, &during), 0);
  // Without echo off at this point, finding it on after the signal would prove nothing.
  ASSERT_FALSE(during.c_lflag & ECHO);
  kill(child_, SIGTERM);
  ReadUntil([](const std::string&) { return false; });
  // Wait() gives -1 for a process that a signal killed, so 143 shows that modplay caught it and
  // exited by itself.
  EXPECT_EQ(Wait(), 128 + SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(master_, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
}

// n and p move through the files named, each announced as it starts.
TEST_F(ModplayTerminal, NAndPMoveBetweenTheFiles) {
  std::filesystem::copy_file(dir_ + "/tones.mod", dir_ + "/second.mod");
  ASSERT_NO_FATAL_FAILURE(Start({"tones.mod", "second.mod"}));
  // Counts announcements in all the output since the start, so going back to tones.mod shows as a
  // count of 2. Both files carry the same title; the file name tells them apart.
  auto told = [this](const std::string& name) {
    size_t n = 0;
    for (size_t at = 0; (at = shown_.find("modplay: " + name + ": \"test song\"", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return told("tones.mod") == 1 && !StatusLines().empty(); })) << shown_;
  Type("n");
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return told("second.mod") == 1; })) << shown_;
  Type("p");
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return told("tones.mod") == 2; })) << shown_;
  Type("q");
  ReadUntil([](const std::string&) { return false; });
  EXPECT_EQ(Wait(), 0);
  // Quitting from the first file must not go on to the second, which would raise its count to 2.
  EXPECT_EQ(told("second.mod"), 1u) << "q ends the list";
}

}  // namespace
