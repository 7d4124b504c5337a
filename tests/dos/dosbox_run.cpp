#include "tests/dos/dosbox_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace dos_test {

namespace {

// SDL's file-writing audio driver takes a block every SDL_DISKAUDIODELAY ms
// plus the time it needs to write it, and DOSBox fits its sound to that
// pace: it drops what the driver is too slow for and stretches what it is
// too fast for. Blocks of 882 frames (20 ms) every 20 ms left the recording
// 0.6 to 1.6 % short of emulated time; blocks of 1,024 frames (23.2 ms)
// every 23 ms keep it within half a percent, so that the sound of a second
// lines up with the render's to a few milliseconds. A prebuffer of 50 ms
// lets the driver be late by over 100 ms before DOSBox throws sound away;
// the last 50 ms are still in the mixer when it exits.
const char kConfig[] = R"([sdl]
fullscreen=false
[dosbox]
machine=svga_s3
memsize=4
[render]
frameskip=0
[cpu]
core=normal
cycles=fixed 20000
[mixer]
nosound=false
rate=44100
blocksize=1024
prebuffer=50
[sblaster]
sbtype=none
[gus]
gus=true
gusrate=44100
gusbase=240
gusirq=5
gusdma=3
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
[autoexec]
)";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// "if errorlevel N" holds for every code >= N: test from the top down.
std::string Ladder(size_t index) {
  std::ostringstream b;
  std::string tag = std::to_string(index);
  for (int code = 255; code >= 0; --code) b << "if errorlevel " << code << " goto c" << tag << "_" << code << "\r\n";
  for (int code = 255; code >= 0; --code)
    b << ":c" << tag << "_" << code << "\r\necho " << code << " > CODE" << tag << ".TXT\r\ngoto n" << tag << "\r\n";
  b << ":n" << tag << "\r\n";
  return b.str();
}

}  // namespace

bool DosBoxInstalled() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

DosBoxRun::DosBoxRun() {
  char pattern[] = "/tmp/brontile-dosbox-XXXXXX";
  root_ = mkdtemp(pattern);
  drive_ = root_ + "/c";
  std::filesystem::create_directories(drive_);
  std::filesystem::create_directories(root_ + "/home");
}

DosBoxRun::~DosBoxRun() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void DosBoxRun::Put(const std::string& dosName, const std::vector<uint8_t>& bytes) {
  std::ofstream(drive_ + "/" + dosName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void DosBoxRun::CopyIn(const std::string& dosName, const std::string& hostPath) {
  std::filesystem::copy_file(hostPath, drive_ + "/" + dosName, std::filesystem::copy_options::overwrite_existing);
}

std::string DosBoxRun::Text(const std::string& dosName) const {
  std::string text = ReadAll(drive_ + "/" + dosName), out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

DosBoxResult DosBoxRun::Run(int timeLimitSeconds) {
  std::string batch;
  for (size_t i = 0; i < commands_.size(); ++i) batch += commands_[i] + "\r\n" + Ladder(i);
  WriteAll(drive_ + "/RUN.BAT", batch);
  const std::string config = root_ + "/dosbox.conf", sound = root_ + "/sound.raw", log = root_ + "/dosbox.log";
  WriteAll(config, std::string(kConfig) + "mount c \"" + drive_ + "\"\nc:\ncall RUN.BAT\nexit\n");

  std::vector<std::string> env = {"HOME=" + root_ + "/home", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                                  "SDL_DISKAUDIOFILE=" + sound, "SDL_DISKAUDIODELAY=23", "PATH=/usr/bin:/bin"};
  std::vector<std::string> argv = {"dosbox", "-conf", config};
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  DosBoxResult result;
  if (posix_spawnp(&pid, "dosbox", &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) {
    for (int i = 0; i < timeLimitSeconds * 20 && !result.finished; ++i) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid)
        result.finished = true;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!result.finished) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  for (size_t i = 0; i < commands_.size(); ++i) {
    std::string code = Text("CODE" + std::to_string(i) + ".TXT");
    result.exitCodes.push_back(code.empty() ? -1 : std::stoi(code));
  }
  std::string raw = ReadAll(sound);
  result.sound.resize(raw.size() / 2);
  for (size_t i = 0; i < result.sound.size(); ++i)
    result.sound[i] = int16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  result.dosboxLog = ReadAll(log);
  return result;
}

}  // namespace dos_test
