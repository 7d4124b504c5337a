// brontile in a real SDL2 window under Xvfb, its sound going to SDL's
// file-writing audio driver: the screen shows the show and sound is made.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/show/show_fixture.h"

namespace {

// Starts a program as a child, in folder unless that is empty, with exactly env as its environment
// and nothing inherited. The program is still looked up on the test's own PATH, so an empty env
// works. Returns -1 when nothing was started.
pid_t SpawnIn(const std::vector<std::string>& argv, const std::string& folder, const std::vector<std::string>& env) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

bool Installed(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Colours in the centred 640 × 480 window of a 1024 × 768 screenshot.
size_t WindowColours(const std::string& shotPath) {
  std::ifstream in(shotPath, std::ios::binary);
  std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing or half-written shot has the wrong size and counts as no colours, so the caller just
  // tries again.
  if (rgb.size() != 1024u * 768u * 3u) return 0;
  std::set<uint32_t> colours;
  // The margins are (768 - 480) / 2 = 144 rows and (1024 - 640) / 2 = 192 columns.
  for (int y = 144; y < 144 + 480; ++y)
    for (int x = 192; x < 192 + 640; ++x) {
      const uint8_t* p = &rgb[3 * (size_t(y) * 1024 + size_t(x))];
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  return colours.size();
}

TEST(Window, ShowsTheShowInARealWindowWithSound) {
  if (!Installed("Xvfb") || !Installed("ffmpeg")) GTEST_SKIP() << "needs Xvfb and ffmpeg";
  show_test::FixtureFolder folder(true, true);
  // The pid picks a display from 90 to 589, so that test runs side by side seldom meet on one.
  const std::string display = ":" + std::to_string(90 + getpid() % 500);
  pid_t x = SpawnIn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", {});
  ASSERT_GT(x, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const std::string audioFile = folder.Path() + "/sound.raw";
  pid_t show = SpawnIn({BRONTILE_PROGRAM, "--scale", "2"}, folder.Path(),
                       {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile,
                        "PATH=/usr/bin:/bin"});
  // A failed spawn must stop here: kill(-1) further down would signal every process it may reach.
  ASSERT_GT(show, 0);
  // Loading, the banner's pause and scene 1's fade-in take about 5 s; on a
  // busy machine longer, so look again until the picture is there.
  const std::string shot = folder.Path() + "/shot.rgb";
  size_t colours = 0;
  int grabbed = -1;
  // 32 is also the bound checked at the end, so the loop stops early only with a picture that
  // passes.
  for (int attempt = 0; attempt < 40 && colours <= 32; ++attempt) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pid_t grab = SpawnIn({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1024x768", "-i",
                          display, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", shot},
                         "", {"PATH=/usr/bin:/bin"});
    grabbed = WaitExit(grab, 20);
    colours = WindowColours(shot);
  }
  // The show is ended first, while its display is still up.
  kill(show, SIGTERM);
  int code = WaitExit(show, 10);
  kill(x, SIGTERM);
  WaitExit(x, 5);

  EXPECT_EQ(grabbed, 0);
  // Death by the signal itself would read 143 and a timeout -1, so 255 means the show left by its
  // own exit.
  EXPECT_EQ(code, 255);  // ended as after a Ctrl-C
  // The window (640 × 480, centred) shows the first picture: many colours.
  EXPECT_GT(colours, 32u);

  std::ifstream sound(audioFile, std::ios::binary);
  std::vector<char> samples((std::istreambuf_iterator<char>(sound)), std::istreambuf_iterator<char>());
  size_t nonzero = 0;
  for (char c : samples) nonzero += c != 0;
  EXPECT_GT(nonzero, 1000u);
}

}  // namespace
