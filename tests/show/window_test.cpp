// brontile in a real SDL2 window under Xvfb, its sound going to SDL's
// file-writing audio driver, driven by keys sent with xdotool: the screen
// shows the show, sound is made, and the window's keys act on the virtual PC.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/brontile/picture_fit.h"
#include "tests/show/png_reader.h"
#include "tests/show/show_fixture.h"

namespace {

using Rgb = frontend::RgbImage;

const uint8_t* At(const Rgb& image, int x, int y) {
  return &image.rgb[3 * (size_t(y) * size_t(image.width) + size_t(x))];
}

pid_t SpawnIn(const std::vector<std::string>& argv, const std::string& folder, const std::vector<std::string>& env,
              const std::string& stderrTo = "") {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!stderrTo.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls twenty times a second instead of blocking, so a hung child costs about the given seconds
// before it is killed and reaped. Gives the exit code, 128 plus the signal number for a child that
// died of one (SIGTERM gives 143), or -1 on timeout.
int WaitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Ends a program a failed assertion left running.
struct EndedAtExit {
  pid_t pid;
  ~EndedAtExit() {
    if (pid > 0) WaitExit(pid, 0);
  }
};

bool Installed(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits (up to a minute, for a busy machine) until `ready` holds.
bool WaitFor(const std::function<bool()>& ready) {
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// An X server of its own on a free display number, for one test.
class VirtualDisplay {
 public:
  VirtualDisplay() : name_(":" + std::to_string(90 + getpid() % 500)) {
    server_ = SpawnIn({"Xvfb", name_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ~VirtualDisplay() {
    kill(server_, SIGTERM);
    WaitExit(server_, 5);
  }
  bool Running() const { return server_ > 0; }
  const std::string& Name() const { return name_; }

  // The whole screen.
  Rgb Screenshot(const std::string& path) const {
    pid_t grab = SpawnIn({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                          "1024x768", "-i", name_, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", path},
                         "", {"PATH=/usr/bin:/bin"});
    if (WaitExit(grab, 20) != 0) return {};
    Rgb shot{kScreenWidth, kScreenHeight, std::vector<uint8_t>()};
    std::string bytes = ReadAll(path);
    shot.rgb.assign(bytes.begin(), bytes.end());
    if (shot.rgb.size() != size_t(kScreenWidth) * kScreenHeight * 3) return {};
    return shot;
  }

  // xdotool on this display; its standard output.
  std::string Xdotool(const std::string& arguments) const {
    return Output("DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null");
  }

 private:
  std::string name_;
  pid_t server_ = -1;
};

// Colours in the centred 640 × 480 window of a screenshot.
size_t WindowColours(const Rgb& shot) {
  if (shot.rgb.empty()) return 0;
  std::set<uint32_t> colours;
  for (int y = 144; y < 144 + 480; ++y)
    for (int x = 192; x < 192 + 640; ++x) {
      const uint8_t* p = At(shot, x, y);
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  return colours.size();
}

TEST(Window, ShowsTheShowInARealWindowWithSound) {
  if (!Installed("Xvfb") || !Installed("ffmpeg")) GTEST_SKIP() << "needs Xvfb and ffmpeg";
  show_test::FixtureFolder folder(true, true);
  VirtualDisplay display;
  ASSERT_TRUE(display.Running());

  const std::string audioFile = folder.Path() + "/sound.raw";
  pid_t show = SpawnIn(
      {BRONTILE_PROGRAM, "--scale", "2"}, folder.Path(),
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile, "PATH=/usr/bin:/bin"});
  ASSERT_GT(show, 0);
  // Loading, the banner's pause and scene 1's fade-in take about 5 s; on a
  // busy machine longer, so look again until the picture is there.
  size_t colours = 0;
  for (int attempt = 0; attempt < 40 && colours <= 32; ++attempt) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    colours = WindowColours(display.Screenshot(folder.Path() + "/shot.rgb"));
  }
  kill(show, SIGTERM);
  int code = WaitExit(show, 10);

  EXPECT_EQ(code, 255);  // ended as after a Ctrl-C
  // The window (640 × 480, centred) shows the first picture: many colours.
  EXPECT_GT(colours, 32u);

  std::string samples = ReadAll(audioFile);
  size_t nonzero = 0;
  for (char c : samples) nonzero += c != 0;
  EXPECT_GT(nonzero, 1000u);
}

// brontile's lines on standard error, as the test reads them while it runs.
class ErrorLines {
 public:
  explicit ErrorLines(std::string path) : path_(std::move(path)) {}
  // The groups of the first line matching `pattern` after the `skip` first
  // such lines; nothing if none came.
  std::vector<std::string> Wait(const std::string& pattern, int skip = 0) {
    std::regex re(pattern);
    std::vector<std::string> groups;
    WaitFor([&] {
      std::string text = ReadAll(path_);
      int seen = 0;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        if (seen++ == skip) {
          for (size_t i = 1; i < it->size(); ++i) groups.push_back((*it)[i]);
          return true;
        }
      return false;
    });
    return groups;
  }
  std::string Text() const { return ReadAll(path_); }

 private:
  std::string path_;
};

struct LogLine {
  uint64_t retrace;
  double frameMs, heardMs, emulatedMs;
};

std::vector<LogLine> ReadFrameLog(const std::string& path) {
  std::istringstream in(ReadAll(path));
  std::string header;
  std::getline(in, header);
  std::vector<LogLine> lines;
  LogLine line;
  while (in >> line.retrace >> line.frameMs >> line.heardMs >> line.emulatedMs) lines.push_back(line);
  return lines;
}

// The headless recording's frame of a retrace, the show's emulated time
// being the same in any run.
Rgb RecordedFrame(const std::string& folder, uint64_t retrace) {
  std::string seconds = std::to_string(double(retrace + 10) / 70.0);
  pid_t run = SpawnIn({BRONTILE_PROGRAM, "--headless", "--record", "rec", "--png", "--time-limit", seconds}, folder,
                      {"PATH=/usr/bin:/bin"});
  WaitExit(run, 120);
  char name[40];
  std::snprintf(name, sizeof name, "/rec/frames/%06llu.png", static_cast<unsigned long long>(retrace));
  return show_test::ReadPng(folder + name);
}

TEST(Window, KeysPauseTheClockAndSoundSaveTheFrameShownAndResizeRedraws) {
  if (!Installed("Xvfb") || !Installed("ffmpeg") || !Installed("xdotool"))
    GTEST_SKIP() << "needs Xvfb, ffmpeg and xdotool";
  show_test::FixtureFolder folder(true, true);
  VirtualDisplay display;
  ASSERT_TRUE(display.Running());
  const std::string audioFile = folder.Path() + "/sound.raw", logFile = folder.Path() + "/frames.tsv";
  ErrorLines errors(folder.Path() + "/stderr.txt");
  pid_t show = SpawnIn(
      {BRONTILE_PROGRAM, "--scale", "2", "--frame-log", logFile}, folder.Path(),
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile, "PATH=/usr/bin:/bin"},
      folder.Path() + "/stderr.txt");
  ASSERT_GT(show, 0);
  EndedAtExit guard{show};
  std::string window;
  ASSERT_TRUE(WaitFor([&] { return !(window = display.Xdotool("search --name '^brontile$'")).empty(); }));
  window = window.substr(0, window.find('\n'));
  auto key = [&](const char* name) { display.Xdotool("key --window " + window + " " + name); };
  // Scene 1's pictures are on the screen from retrace 400 on.
  ASSERT_TRUE(WaitFor([&] {
    std::vector<LogLine> lines = ReadFrameLog(logFile);
    return !lines.empty() && lines.back().retrace >= 400;
  }));

  const std::string kPaused = R"(brontile: paused at ([0-9.]+) s)",
                    kSaved = R"(brontile: retrace (\d+) saved to (\S+))";
  key("p");
  std::vector<std::string> paused = errors.Wait(kPaused);
  ASSERT_EQ(paused.size(), 1u) << errors.Text();
  key("F12");
  std::vector<std::string> shot1 = errors.Wait(kSaved);
  ASSERT_EQ(shot1.size(), 2u) << errors.Text();
  size_t soundAtPause = ReadAll(audioFile).size();
  // A paused window still redraws: shrunk to 1000 × 750, the frame fills it
  // at 4:3.
  display.Xdotool("windowmove " + window + " 0 0");
  display.Xdotool("windowsize " + window + " 1000 750");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Rgb screen = display.Screenshot(folder.Path() + "/shot.rgb");
  std::string geometry = display.Xdotool("getwindowgeometry --shell " + window);
  key("F12");
  std::vector<std::string> shot2 = errors.Wait(kSaved, 1);
  ASSERT_EQ(shot2.size(), 2u) << errors.Text();
  std::string soundUpToResume = ReadAll(audioFile);
  std::string soundWhilePaused = soundUpToResume.substr(soundAtPause);
  key("Pause");
  std::vector<std::string> resumed = errors.Wait(R"(brontile: resumed at ([0-9.]+) s)");
  ASSERT_EQ(resumed.size(), 1u) << errors.Text();
  uint64_t pausedRetrace = std::stoull(shot1[0]);
  ASSERT_TRUE(WaitFor([&] { return ReadFrameLog(logFile).back().retrace > pausedRetrace + 70; }));
  key("F12");
  std::vector<std::string> shot3 = errors.Wait(kSaved, 2);
  ASSERT_EQ(shot3.size(), 2u) << errors.Text();
  // A paused show still ends at a signal.
  key("p");
  ASSERT_EQ(errors.Wait(kPaused, 1).size(), 1u) << errors.Text();
  kill(show, SIGTERM);
  EXPECT_EQ(WaitExit(show, 10), 255);
  guard.pid = -1;

  // Paused, the emulated clock stood still: the same retrace before and
  // after the wait, resumed at the moment it paused; then it went on.
  EXPECT_EQ(shot2[0], shot1[0]);
  EXPECT_NE(shot2[1], shot1[1]);  // a second file, not the first overwritten
  EXPECT_EQ(resumed[0], paused[0]);
  EXPECT_GT(std::stoull(shot3[0]), pausedRetrace);
  // The device played silence, once the buffer it had in hand was out.
  constexpr size_t kDeviceBuffer = 512 * 4;
  ASSERT_GT(soundWhilePaused.size(), 4 * kDeviceBuffer);
  EXPECT_EQ(soundWhilePaused.substr(2 * kDeviceBuffer).find_first_not_of('\0'), std::string::npos);
  // The sound faded out over a few milliseconds rather than stopping dead:
  // the last frames before the silence are a small part of the level before.
  std::vector<int16_t> pcm(soundUpToResume.size() / 2);
  std::memcpy(pcm.data(), soundUpToResume.data(), 2 * pcm.size());
  size_t last = pcm.size();
  while (last > 0 && pcm[last - 1] == 0) --last;
  constexpr size_t kFadeSamples = 2 * 44100 / 200;  // 5 ms of stereo
  ASSERT_GT(last, 10 * kFadeSamples);
  auto peak = [&](size_t from, size_t to) {
    int most = 0;
    for (size_t i = from; i < to; ++i) most = std::max(most, std::abs(int(pcm[i])));
    return most;
  };
  int before = peak(last - 10 * kFadeSamples, last - kFadeSamples), tail = peak(last - kFadeSamples / 10, last);
  EXPECT_GT(before, 1000);
  EXPECT_LT(tail, before / 5) << "the sound stopped at " << tail << " of a level of " << before;

  // The shot is the frame of that retrace, as the headless recording has it.
  Rgb saved = show_test::ReadPng(shot1[1]);
  ASSERT_EQ(saved.width, 320);
  ASSERT_EQ(saved.height, 200);
  Rgb recorded = RecordedFrame(folder.Path(), pausedRetrace);
  EXPECT_EQ(saved.rgb, recorded.rgb);

  // The window after the resize: 320 × 200 in 1000 × 750 fills it, each
  // window pixel showing the frame's pixel nearest it (at its corner or its
  // centre, as renderers sample), so that the frame's columns and rows come
  // as blocks 3 or 4 pixels wide and high.
  std::smatch at;
  ASSERT_TRUE(std::regex_search(geometry, at, std::regex(R"(X=(\d+)\s+Y=(\d+)\s+WIDTH=1000\s+HEIGHT=750)")))
      << geometry;
  ASSERT_FALSE(screen.rgb.empty());
  int left = std::stoi(at[1]), top = std::stoi(at[2]);
  ASSERT_TRUE(left >= 0 && top >= 0 && left + 1000 <= kScreenWidth && top + 750 <= kScreenHeight) << geometry;
  size_t wrong = 0;
  for (int y = 0; y < 750; ++y)
    for (int x = 0; x < 1000; ++x) {
      const uint8_t* shown = At(screen, left + x, top + y);
      bool near = false;
      for (int rowAt : {0, 1})
        for (int columnAt : {0, 1}) {
          const uint8_t* p = At(saved, (2 * x + columnAt) * 320 / 2000, (2 * y + rowAt) * 200 / 1500);
          near = near || std::equal(p, p + 3, shown);
        }
      wrong += !near;
    }
  EXPECT_EQ(wrong, 0u);

  // Every frame was shown when its sound was heard: the retrace nearest the
  // moment the device played, while the program ran ahead of it.
  std::vector<LogLine> lines = ReadFrameLog(logFile);
  ASSERT_GT(lines.size(), 400u);
  double ahead = 0;
  size_t outOfStep = 0;
  std::string first;
  for (const LogLine& line : lines) {
    if (std::fabs(line.frameMs - line.heardMs) > 20.0 && outOfStep++ == 0)
      first = "retrace " + std::to_string(line.retrace) + " at " + std::to_string(line.frameMs) + " ms shown at " +
              std::to_string(line.heardMs) + " ms";
    ahead += line.emulatedMs - line.heardMs;
  }
  EXPECT_EQ(outOfStep, 0u) << "of " << lines.size() << ", first " << first;
  EXPECT_GT(ahead / double(lines.size()), 10.0);
}

// The window's geometry as xdotool reports it: X, Y, WIDTH and HEIGHT.
std::vector<int> Geometry(const VirtualDisplay& display, const std::string& window) {
  std::smatch m;
  std::string text = display.Xdotool("getwindowgeometry --shell " + window);
  if (!std::regex_search(text, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))"))) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// The headless recording's sound up to `seconds` of the show, as raw
// stereo frames: what a device that never runs dry plays.
std::string RecordedSound(const std::string& folder, double seconds) {
  pid_t run = SpawnIn({BRONTILE_PROGRAM, "--headless", "--record", "rec-sound", "--time-limit", std::to_string(seconds)},
                      folder, {"PATH=/usr/bin:/bin"});
  WaitExit(run, 120);
  std::string wav = ReadAll(folder + "/rec-sound/brontile.wav");
  size_t data = wav.find("data");
  return data == std::string::npos ? std::string() : wav.substr(data + 8);
}

// Full screen is the window manager's to grant (_NET_WM_STATE_FULLSCREEN),
// so this display runs openbox; a bare X server ignores the request. The
// switch keeps the sound whole: the device's stream is the headless run's,
// byte for byte, across the switches.
TEST(Window, F11AndAltEnterTakeTheWindowToFullScreenAndBackWithoutLosingSound) {
  if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox"))
    GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  show_test::FixtureFolder folder(true, true);
  VirtualDisplay display;
  ASSERT_TRUE(display.Running());
  pid_t manager = SpawnIn({"openbox"}, folder.Path(), {"DISPLAY=" + display.Name(), "PATH=/usr/bin:/bin"},
                          folder.Path() + "/openbox.txt");
  ASSERT_GT(manager, 0);
  EndedAtExit managerGuard{manager};
  // SDL learns at the window's creation whether a manager is there to grant
  // full screen, and openbox can take over a second to start on a cold
  // machine: its check window shows it has.
  ASSERT_TRUE(WaitFor([&] { return !display.Xdotool("search --classname openbox").empty(); }));
  const std::string audioFile = folder.Path() + "/sound.raw";
  pid_t show = SpawnIn(
      {BRONTILE_PROGRAM, "--scale", "2"}, folder.Path(),
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile, "PATH=/usr/bin:/bin"},
      folder.Path() + "/stderr.txt");
  ASSERT_GT(show, 0);
  EndedAtExit guard{show};
  std::string window;
  ASSERT_TRUE(WaitFor([&] { return !(window = display.Xdotool("search --name '^brontile$'")).empty(); }));
  window = window.substr(0, window.find('\n'));
  const std::vector<int> windowed = {640, 480}, full = {kScreenWidth, kScreenHeight};
  auto size = [&] {
    std::vector<int> g = Geometry(display, window);
    return g.empty() ? g : std::vector<int>{g[2], g[3]};
  };
  ASSERT_TRUE(WaitFor([&] { return size() == windowed; })) << display.Xdotool("getwindowgeometry " + window);
  // Switched while the song plays, where a gap would be heard.
  ASSERT_TRUE(WaitFor([&] { return ReadAll(audioFile).find_first_not_of('\0') != std::string::npos; }));
  const size_t beforeSwitches = ReadAll(audioFile).size();
  for (const char* key : {"F11", "alt+Return"}) {
    SCOPED_TRACE(key);
    display.Xdotool(std::string("key --window ") + window + " " + key);
    EXPECT_TRUE(WaitFor([&] { return Geometry(display, window) == std::vector<int>{0, 0, full[0], full[1]}; }))
        << display.Xdotool("getwindowgeometry " + window);
    display.Xdotool(std::string("key --window ") + window + " " + key);
    EXPECT_TRUE(WaitFor([&] { return size() == windowed; })) << display.Xdotool("getwindowgeometry " + window);
  }
  // A second more of sound after the last switch, then the end.
  constexpr size_t kSecond = 44100 * 4;
  const size_t switched = ReadAll(audioFile).size();
  ASSERT_TRUE(WaitFor([&] { return ReadAll(audioFile).size() >= switched + kSecond; }));
  kill(show, SIGTERM);
  EXPECT_EQ(WaitExit(show, 10), 255);
  guard.pid = -1;

  // The device may have played silence before the program's first frames
  // reached it: both streams from their first sound on.
  std::string heard = ReadAll(audioFile).substr(0, switched + kSecond / 2);
  std::string recorded = RecordedSound(folder.Path(), double(heard.size()) / kSecond + 1);
  const size_t heardStart = heard.find_first_not_of('\0') / 4 * 4, recordedStart = recorded.find_first_not_of('\0') / 4 * 4;
  ASSERT_NE(recordedStart, std::string::npos / 4 * 4);
  heard = heard.substr(heardStart);
  std::printf("compared %.2f s of sound across the switches\n", double(heard.size()) / kSecond);
  recorded = recorded.substr(recordedStart);
  ASSERT_LT(heardStart, beforeSwitches);
  ASSERT_GE(recorded.size(), heard.size());
  const auto differ = std::mismatch(heard.begin(), heard.end(), recorded.begin());
  EXPECT_TRUE(differ.first == heard.end())
      << "the device's sound departs from the recording " << (differ.first - heard.begin()) / 4 << " frames into "
      << heard.size() / 4;
}

// A window manager that starts with the show can lose the request that
// maps its window: openbox, given the window some 15 ms after it starts,
// never maps it, and SDL 2 waits for the map without limit. The window asks
// again until it is mapped, and the show runs, whichever comes first.
TEST(Window, OpensWhileTheWindowManagerStarts) {
  if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox"))
    GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  for (int afterMs : {5, 15, 25}) {
    SCOPED_TRACE(testing::Message() << "the show started " << afterMs << " ms after openbox");
    show_test::FixtureFolder folder(true, true);
    VirtualDisplay display;
    ASSERT_TRUE(display.Running());
    pid_t manager = SpawnIn({"openbox"}, folder.Path(), {"DISPLAY=" + display.Name(), "PATH=/usr/bin:/bin"},
                            folder.Path() + "/openbox.txt");
    ASSERT_GT(manager, 0);
    EndedAtExit managerGuard{manager};
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    const std::string logFile = folder.Path() + "/frames.tsv";
    pid_t show = SpawnIn({BRONTILE_PROGRAM, "--scale", "2", "--frame-log", logFile}, folder.Path(),
                         {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
                         folder.Path() + "/stderr.txt");
    ASSERT_GT(show, 0);
    EndedAtExit guard{show};
    EXPECT_TRUE(WaitFor([&] { return !display.Xdotool("search --onlyvisible --name '^brontile$'").empty(); }))
        << "the window was never mapped";
    EXPECT_TRUE(WaitFor([&] { return !ReadFrameLog(logFile).empty(); })) << "no frame was shown";
    kill(show, SIGTERM);
    EXPECT_EQ(WaitExit(show, 10), 255);
    guard.pid = -1;
  }
}

// A window manager that never maps the window (here openbox, stopped once
// it has taken the screen's map requests) leaves the window waiting, and a
// stop signal still ends the show before it begins.
TEST(Window, AStopSignalEndsTheWaitForAWindowManagerThatNeverMapsIt) {
  if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox"))
    GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  show_test::FixtureFolder folder(true, true);
  VirtualDisplay display;
  ASSERT_TRUE(display.Running());
  pid_t manager = SpawnIn({"openbox"}, folder.Path(), {"DISPLAY=" + display.Name(), "PATH=/usr/bin:/bin"},
                          folder.Path() + "/openbox.txt");
  ASSERT_GT(manager, 0);
  EndedAtExit managerGuard{manager};
  ASSERT_TRUE(WaitFor([&] { return !display.Xdotool("search --classname openbox").empty(); }));
  kill(manager, SIGSTOP);
  const std::string logFile = folder.Path() + "/frames.tsv";
  pid_t show = SpawnIn({BRONTILE_PROGRAM, "--scale", "2", "--frame-log", logFile}, folder.Path(),
                       {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
                       folder.Path() + "/stderr.txt");
  ASSERT_GT(show, 0);
  EndedAtExit guard{show};
  // Well past the second after which the window used to hand the wait to SDL.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(ReadFrameLog(logFile).empty()) << "a frame was shown in a window nobody mapped";
  kill(show, SIGTERM);
  EXPECT_EQ(WaitExit(show, 10), 255);
  guard.pid = -1;
  kill(manager, SIGCONT);
}

TEST(Window, WithoutASoundDeviceSaysWhyInOneLine) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  show_test::FixtureFolder folder(true, true);
  VirtualDisplay display;
  ASSERT_TRUE(display.Running());
  const std::string err = folder.Path() + "/stderr.txt";
  pid_t show = SpawnIn(
      {BRONTILE_PROGRAM}, folder.Path(),
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=alsa", "AUDIODEV=brontile_no_such_device", "PATH=/usr/bin:/bin"},
      err);
  ASSERT_GT(show, 0);
  ASSERT_TRUE(WaitFor([&] { return ReadAll(err).find("no sound") != std::string::npos; }));
  kill(show, SIGTERM);
  EXPECT_EQ(WaitExit(show, 10), 255);
  // SDL's reason with ALSA's last word, and none of ALSA's own lines.
  std::string text = ReadAll(err);
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"((^|\n)brontile: no sound: ALSA: [^\n]+ \(Unknown PCM brontile_no_such_device\)\n)")))
      << text;
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

TEST(PictureFit, At4To3AsAMonitorShowsItOrInSquarePixels) {
  constexpr PictureShape kMonitor = PictureShape::kMonitor, kSquare = PictureShape::kSquarePixels;
  struct Case {
    int frameWidth, frameHeight, outWidth, outHeight;
    PictureShape shape;
    PictureRect want;
  } cases[] = {
      {320, 200, 960, 720, kMonitor, {0, 0, 960, 720}},        // 3 columns, rows of 3 and 4
      {320, 200, 1000, 750, kMonitor, {0, 0, 1000, 750}},
      {320, 200, 1920, 1080, kMonitor, {240, 0, 1440, 1080}},  // as high as the screen
      {320, 200, 1280, 1024, kMonitor, {0, 32, 1280, 960}},    // as wide
      {720, 400, 960, 720, kMonitor, {0, 0, 960, 720}},        // the text screen the same size
      {320, 200, 300, 180, kMonitor, {30, 0, 240, 180}},       // too small: all of it, smaller
      {320, 200, 961, 720, kMonitor, {0, 0, 960, 720}},        // a pixel over: no wider
      {320, 200, 960, 720, kSquare, {0, 60, 960, 600}},        // 3 × 3
      {320, 200, 1920, 1080, kSquare, {160, 40, 1600, 1000}},  // 5 × 5
      {720, 400, 960, 720, kSquare, {120, 160, 720, 400}},     // 1 × 1
      {320, 200, 300, 180, kSquare, {-10, -10, 320, 200}},     // too small: cut, never squeezed
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPicture(c.frameWidth, c.frameHeight, c.outWidth, c.outHeight, c.shape), c.want)
        << c.frameWidth << "x" << c.frameHeight << " in " << c.outWidth << "x" << c.outHeight
        << (c.shape == kSquare ? ", square" : "");
}

}  // namespace
