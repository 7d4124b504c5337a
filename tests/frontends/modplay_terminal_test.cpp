// modplay live on a terminal: a pseudo-terminal types the keys and reads the
// status line; SDL's disk driver stands for the sound device and keeps what
// it was given in a file, as the device would have played it. A small model
// of a terminal's screen shows what a viewer of those bytes would see.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "test_support.h"

namespace {

using player_test::ModuleBuilder;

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
  b.Cell(0, 0, 0, 1, 428).Cell(0, 0, 1, 2, 428).Cell(0, 0, 2, 0, 0, 0xF, 31);
  return b.Build();
}

// Eight channels of one held tone through three order entries of one
// pattern at speed 6 and tempo 125: each entry lasts 64 x 6 ticks of 20 ms,
// 7.68 s, so they begin at 0:00, 0:07 and 0:15 of a 0:23 song.
std::vector<uint8_t> EightChannels() {
  ModuleBuilder b("8CHN");
  b.SetSample(1, Sine(32));
  b.Song(3, 0, {0, 0, 0});
  for (int c = 0; c < 8; ++c) b.Cell(0, 0, c, 1, 428);
  return b.Build();
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// What a terminal `columns` wide shows of the bytes it was sent: text, the
// carriage return, the line feed and the erase to the end of the line; other
// sequences change nothing seen here. A character past the last column goes
// on at the start of the next row, as terminals wrap.
class Screen {
 public:
  explicit Screen(size_t columns) : columns_(columns), rows_(1) {}
  void Resize(size_t columns) { columns_ = columns; }
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char c = uint8_t(bytes[i]);
      if (c == 0x1b) {
        size_t end = i + 1;
        if (end < bytes.size() && bytes[end] == '[') {
          while (++end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) {
          }
          if (end < bytes.size() && bytes[end] == 'K') Row().resize(std::min(Row().size(), column_));
        }
        i = end + 1;
        continue;
      }
      if (c == '\r') {
        column_ = 0;
        wrapNext_ = false;
      } else if (c == '\n') {
        NextRow();
      } else if (c >= 0x20) {
        size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        Put(bytes.substr(i, length));
        i += length;
        continue;
      }
      ++i;
    }
  }
  // Each row's text, blanks at its end left out.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& row : rows_) {
      std::string text;
      for (const std::string& cell : row) text += cell;
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

 private:
  std::vector<std::string>& Row() { return rows_[row_]; }
  void NextRow() {
    if (++row_ == rows_.size()) rows_.emplace_back();
    wrapNext_ = false;
  }
  void Put(const std::string& character) {
    if (wrapNext_) {
      NextRow();
      column_ = 0;
    }
    if (Row().size() <= column_) Row().resize(column_ + 1, " ");
    Row()[column_] = character;
    if (column_ + 1 < columns_) ++column_;
    else wrapNext_ = true;
  }

  size_t columns_;
  std::vector<std::vector<std::string>> rows_;
  size_t row_ = 0, column_ = 0;
  bool wrapNext_ = false;
};

size_t Width(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

bool LooksLikeStatus(const std::string& row) {
  return row.find(" / ") != std::string::npos && row.find("vol ") != std::string::npos;
}

// The status line's channels: the field of level marks, m and dots.
std::string ChannelField(const std::string& line) {
  for (size_t from = 0; from <= line.size();) {
    size_t to = line.find("  ", from);
    std::string field = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    bool channels = !field.empty();
    for (size_t i = 0; i < field.size() && channels;) {
      if (field[i] == 'm') {
        ++i;
      } else if (field.compare(i, 2, "\u00b7") == 0) {
        i += 2;
      } else if (field.compare(i, 2, "\xe2\x96") == 0 && i + 2 < field.size()) {
        i += 3;
      } else {
        channels = false;
      }
    }
    if (channels) return field;
    if (to == std::string::npos) break;
    from = to + 2;
  }
  return "";
}

class ModplayTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/modplay_terminal_XXXXXX";
    dir_ = mkdtemp(pattern);
    Save(Path("tones.mod"), TwoTones());
    Save(Path("eight.mod"), EightChannels());
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(-child_, SIGKILL);  // the terminal's session: modplay, and whatever started it
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // argv[0] is the program to run; MODPLAY for modplay itself.
  void Spawn(std::vector<std::string> args, unsigned short columns = 80) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", Path("sound.raw").c_str(), 1);
      setenv("PS1", "$ ", 1);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  // modplay on the module files named, tones.mod by default.
  void Start(std::vector<std::string> files = {"tones.mod"}, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {MODPLAY};
    args.insert(args.end(), options.begin(), options.end());
    for (const std::string& f : files) args.push_back(Path(f));
    Spawn(args);
  }
  void Resize(unsigned short columns) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // Reads the terminal until `done` holds for what it has shown (at most 20 s).
  bool ReadUntil(const std::function<bool(const std::string&)>& done) {
    for (int waited = 0; waited < 2000; ++waited) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return done(shown_);
        shown_.append(buffer, size_t(n));
      }
      if (done(shown_)) return true;
    }
    return false;
  }
  void ReadToTheEnd() { ReadUntil([](const std::string&) { return false; }); }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // The status lines shown since `from` in what was shown, the newest last.
  std::vector<std::string> StatusLines(size_t from = 0) const {
    std::vector<std::string> lines;
    size_t at = from;
    while ((at = shown_.find('\r', at)) != std::string::npos) {
      size_t end = shown_.find("\x1b[K", at);
      if (end == std::string::npos) break;
      if (end > at + 1 && shown_.find('\n', at) > end) lines.push_back(shown_.substr(at + 1, end - at - 1));
      at = end;
    }
    return lines;
  }
  bool StatusShows(const std::string& part, size_t from = 0) const {
    for (const std::string& l : StatusLines(from))
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The exit code, or -1 if the program is still running after 20 s.
  int Wait() {
    int status = 0;
    for (int waited = 0; waited < 2000; ++waited) {
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
  std::vector<int16_t> Sound() const {
    std::ifstream in(Path("sound.raw"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> lr(bytes.size() / 2);
    std::memcpy(lr.data(), bytes.data(), lr.size() * 2);
    return lr;
  }
  size_t SoundFrames() const {
    std::error_code e;
    uintmax_t bytes = std::filesystem::file_size(Path("sound.raw"), e);
    return e ? 0 : size_t(bytes) / 4;
  }
  bool Restored() const {
    termios after{};
    return tcgetattr(master_, &after) == 0 && (after.c_lflag & ECHO) && (after.c_lflag & ICANON);
  }

  std::string dir_;
  pid_t child_ = -1;
  int master_ = -1;
  std::string shown_;
};

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The squared amplitude of one frequency in a stretch of the left channel,
// through a Hann window so that the other tone does not leak in.
double Power(const std::vector<int16_t>& lr, size_t from, size_t to, double hz) {
  double w = 2 * M_PI * hz / 44100, s1 = 0, s2 = 0;
  double n = double(to - from);
  for (size_t i = from; i < to; ++i) {
    double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i - from) / n);
    double s0 = hann * lr[2 * i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 16 * (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / (n * n);
}

TEST_F(ModplayTerminal, PauseStopsTheClockAndQRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("speed 31"); })) << shown_;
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
  ASSERT_TRUE(ReadUntil([&](const std::string&) {
    std::vector<std::string> now = StatusLines();
    return !now.empty() && now.back().find("[paused]") == std::string::npos && now.back().substr(0, now.back().find("  order")) != pausedAt;
  })) << shown_;

  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
  EXPECT_TRUE(Restored()) << "echo and line editing back after q";
}

TEST_F(ModplayTerminal, MuteSilencesExactlyThatChannel) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return SoundFrames() > 22050; })) << shown_;
  size_t bothUntil = SoundFrames();
  Type("1");
  ASSERT_TRUE(ReadUntil([this](const std::string&) {
    std::vector<std::string> lines = StatusLines();
    return !lines.empty() && ChannelField(lines.back()).substr(0, 1) == "m";
  })) << shown_;
  size_t mutedFrom = SoundFrames() + 17640;  // past what the ring and the device still held: 0.4 s
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return SoundFrames() > mutedFrom + 22050; }));
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);

  std::vector<int16_t> sound = Sound();
  // Period 428 with 32 and 16 samples a cycle: 261 Hz and 523 Hz.
  double low = 8363.0 / 32, high = 2 * low;
  double lowBefore = Power(sound, 11025, bothUntil, low), highBefore = Power(sound, 11025, bothUntil, high);
  double lowAfter = Power(sound, mutedFrom, mutedFrom + 22050, low), highAfter = Power(sound, mutedFrom, mutedFrom + 22050, high);
  EXPECT_GT(lowBefore, 1000.0 * 1000.0) << "channel 1 heard before the key";
  EXPECT_GT(highBefore, 1000.0 * 1000.0) << "channel 2 heard";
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
  ASSERT_FALSE(during.c_lflag & ECHO);
  kill(child_, SIGTERM);
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 128 + SIGTERM);
  EXPECT_TRUE(Restored());
}

// n and p move through the files named, each announced as it starts.
TEST_F(ModplayTerminal, NAndPMoveBetweenTheFiles) {
  std::filesystem::copy_file(Path("tones.mod"), Path("second.mod"));
  ASSERT_NO_FATAL_FAILURE(Start({"tones.mod", "second.mod"}));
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
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(told("second.mod"), 1u) << "q ends the list";
}

// A file in the list that is not a module is passed over both ways, and q
// after it still ends the run with exit code 0.
TEST_F(ModplayTerminal, PGoesBackPastARefusedFileAndQAfterOneExitsZero) {
  std::filesystem::copy_file(Path("tones.mod"), Path("second.mod"));
  std::ofstream(Path("notes.mod")) << "not a module at all\n";
  ASSERT_NO_FATAL_FAILURE(Start({"tones.mod", "notes.mod", "second.mod"}));
  auto starts = [this](const std::string& name) {
    size_t n = 0;
    for (size_t at = 0; (at = shown_.find("modplay: " + name + ": \"test song\"", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return starts("tones.mod") == 1 && !StatusLines().empty(); })) << shown_;
  Type("n");
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return starts("second.mod") == 1; })) << shown_;
  EXPECT_NE(shown_.find("notes.mod: not a ProTracker module"), std::string::npos) << shown_;
  Type("p");
  EXPECT_TRUE(ReadUntil([&](const std::string&) { return starts("tones.mod") == 2 || starts("second.mod") == 2; }));
  EXPECT_EQ(starts("tones.mod"), 2u) << "p went back past notes.mod\n" << shown_;
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0) << shown_;
}

// On an 80-column terminal the status line of eight channels, paused,
// after a jump and with a channel muted, stays one line: it never wraps,
// and the key help fits too. Narrowed to 50 columns, it narrows with it.
TEST_F(ModplayTerminal, OneStatusLineAtEightyColumnsThroughPauseSeekAndMute) {
  ASSERT_NO_FATAL_FAILURE(Start({"eight.mod"}));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("/ 0:23"); })) << shown_;
  Type(" ");
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return Count(StatusLines(), "[paused]") >= 3; })) << shown_;
  Type(" ");
  size_t resumed = shown_.size();
  ASSERT_TRUE(ReadUntil([&](const std::string&) {
    std::vector<std::string> lines = StatusLines(resumed);
    return !lines.empty() && lines.back().find("[paused]") == std::string::npos;
  })) << shown_;
  Type("\x1b[C");
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("order 1/3"); })) << shown_;
  Type("3");
  ASSERT_TRUE(ReadUntil([this](const std::string&) {
    std::vector<std::string> lines = StatusLines();
    return !lines.empty() && ChannelField(lines.back()).find('m') != std::string::npos;
  })) << shown_;
  Type(" h");
  ASSERT_TRUE(ReadUntil([this](const std::string& s) {
    return s.find("q quit") != std::string::npos && StatusLines(s.find("q quit")).size() >= 2;
  })) << shown_;

  for (const std::string& line : StatusLines()) EXPECT_LE(Width(line), 79u) << line;
  Screen screen(80);
  screen.Feed(shown_);
  std::vector<std::string> rows = screen.Rows();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), LooksLikeStatus), 1) << testing::PrintToString(rows);
  std::string status = StatusLines().back();
  EXPECT_NE(status.find("[paused]"), std::string::npos) << status;
  EXPECT_EQ(ChannelField(status).size(), 7u * 3 + 1) << "eight channels, one muted: " << status;

  size_t narrowed = shown_.size();
  ASSERT_NO_FATAL_FAILURE(Resize(50));
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return !StatusLines(narrowed).empty(); })) << shown_;
  for (const std::string& line : StatusLines(narrowed)) {
    EXPECT_LE(Width(line), 49u) << line;
    EXPECT_NE(line.find("[paused]"), std::string::npos) << line;
  }
  screen.Resize(50);
  screen.Feed(shown_.substr(narrowed));
  rows = screen.Rows();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), LooksLikeStatus), 1) << testing::PrintToString(rows);

  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
}

// ← and → start the program again at another order entry: the clock shows
// where the song is, not the new run's own time from 0.
TEST_F(ModplayTerminal, ArrowsKeepTheElapsedClock) {
  ASSERT_NO_FATAL_FAILURE(Start({"eight.mod"}));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("/ 0:23"); })) << shown_;
  auto firstWith = [this](const std::string& part, size_t from) {
    for (const std::string& l : StatusLines(from))
      if (l.find(part) != std::string::npos) return l;
    return std::string();
  };
  const std::pair<const char*, const char*> steps[] = {
      {"\x1b[C", "order 1/3"}, {"\x1b[C", "order 2/3"}, {"\x1b[D", "order 1/3"}, {"\x1b[D", "order 0/3"}};
  const char* expected[] = {"0:07 / 0:23", "0:15 / 0:23", "0:07 / 0:23", "0:00 / 0:23"};
  for (size_t k = 0; k < 4; ++k) {
    size_t from = shown_.size();
    Type(steps[k].first);
    ASSERT_TRUE(ReadUntil([&](const std::string&) { return !firstWith(steps[k].second, from).empty(); })) << shown_;
    EXPECT_EQ(firstWith(steps[k].second, from).substr(0, 11), expected[k]) << "after key " << k + 1;
  }
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
}

// Keys that send escape sequences do nothing of their own: none of their
// bytes is read as a digit (a mute) or an arrow.
TEST_F(ModplayTerminal, EscapeSequencesAreReadWhole) {
  ASSERT_NO_FATAL_FAILURE(Start({"eight.mod"}));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("/ 0:23"); })) << shown_;
  size_t from = shown_.size();
  // Ctrl-→, F5, F6, Shift-←, Alt-4, then a plain → to see that all were read.
  Type("\x1b[1;5C\x1b[15~\x1b[17~\x1b[1;2D\x1b" "4");
  Type("\x1b[C");
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return StatusShows("order 1/3", from); })) << shown_;
  for (const std::string& line : StatusLines(from)) {
    EXPECT_EQ(ChannelField(line).find('m'), std::string::npos) << "no channel muted: " << line;
    EXPECT_EQ(line.find("order 2/3"), std::string::npos) << "one step, by the plain arrow: " << line;
  }
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
}

// Ctrl-Z stops the job with the terminal as the shell wants it; after fg
// the keys work again.
TEST_F(ModplayTerminal, CtrlZThenFgGivesTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(Spawn({"bash", "--norc", "--noprofile", "-i"}));
  Type(std::string("'") + MODPLAY + "' '" + Path("tones.mod") + "'\n");
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("speed 31"); })) << shown_;
  Type("\x1a");
  ASSERT_TRUE(ReadUntil([](const std::string& s) { return s.find("Stopped") != std::string::npos; })) << shown_;
  size_t back = shown_.size();
  Type("fg\n");
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return !StatusLines(back).empty(); })) << shown_;
  Type(" ");
  EXPECT_TRUE(ReadUntil([&](const std::string&) { return StatusShows("[paused]", back); })) << "space pauses after fg\n"
                                                                                            << shown_;
  size_t quit = shown_.size();
  Type("q");
  EXPECT_TRUE(ReadUntil([&](const std::string& s) { return s.find("$ ", quit) != std::string::npos; })) << shown_;
  Type("echo \"rc=$?\"\n");
  EXPECT_TRUE(ReadUntil([](const std::string& s) { return s.find("rc=0") != std::string::npos; })) << shown_;
  Type("exit\n");
  ReadToTheEnd();
  Wait();
}

// --loop plays without end: a SIGINT (here from timeout) ends it with 130,
// the terminal as it was.
TEST_F(ModplayTerminal, LoopEndsOnSigintWith130AndTheTerminalRestored) {
  ASSERT_NO_FATAL_FAILURE(
      Spawn({"timeout", "--preserve-status", "-s", "INT", "3", MODPLAY, "--loop", Path("tones.mod")}));
  EXPECT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("/ \u221e"); })) << shown_;
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 130) << shown_;
  EXPECT_TRUE(Restored());
  EXPECT_NE(shown_.find("without end (--loop), a round 0:39"), std::string::npos) << shown_;
  EXPECT_GT(SoundFrames(), 44100u) << "it played";
}

// The length pass of a run of 24,000 s takes a while: the song plays at
// once, the length comes when the pass is over.
TEST_F(ModplayTerminal, LivePlayDoesNotWaitForTheLengthPass) {
  ASSERT_NO_FATAL_FAILURE(Start({"tones.mod"}, {"--seconds", "24000", "--loop"}));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return SoundFrames() > 4410 && !StatusLines().empty(); })) << shown_;
  EXPECT_NE(StatusLines().front().find("/ ?"), std::string::npos) << "sound before the length\n" << shown_;
  EXPECT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("/ 399:"); })) << shown_;
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
}

// The volume keys raise the gain; the clipping they cause is told with the
// gain that was in force.
TEST_F(ModplayTerminal, ClippingFromTheVolumeKeyToldWithTheGainInForce) {
  ASSERT_NO_FATAL_FAILURE(Start({"tones.mod"}, {"--gain", "6"}));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return !StatusLines().empty(); })) << shown_;
  Type(std::string(30, '+'));
  ASSERT_TRUE(ReadUntil([this](const std::string&) { return StatusShows("vol 400%"); })) << shown_;
  size_t loud = SoundFrames();
  ASSERT_TRUE(ReadUntil([&](const std::string&) { return SoundFrames() > loud + 22050; }));
  Type("q");
  ReadToTheEnd();
  EXPECT_EQ(Wait(), 0);
  // 6 dB and 400 %: 6 + 12.04 dB, the highest gain the samples clipped at.
  EXPECT_TRUE(std::regex_search(shown_, std::regex("samples clipped at (a gain of|gains of [-+][0-9.]+ to) \\+18\\.0 dB")))
      << shown_;
}

}  // namespace
