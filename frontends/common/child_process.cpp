#include "frontends/common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "frontends/common/process_setup.h"

extern char** environ;

namespace frontend {

namespace {

std::string StatusText(int raw) {
  if (WIFEXITED(raw)) return "exit status " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw))
    return "killed by signal " + std::to_string(WTERMSIG(raw)) + " (" + strsignal(WTERMSIG(raw)) + ")";
  return "ended";
}

}  // namespace

ChildProcess::~ChildProcess() {
  Kill();
  if (errors_ >= 0) close(errors_);
}

std::string ChildProcess::Start(const std::vector<std::string>& argv, int inputFd, bool* notInstalled) {
  Kill();
  if (notInstalled) *notInstalled = false;
  if (errors_ >= 0) close(errors_);
  errors_ = memfd_create("child-errors", MFD_CLOEXEC);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The signals' usual actions back (SIGPIPE among them: a child whose
  // reader went away ends), no signal blocked, in a session of its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    if (notInstalled) *notInstalled = error == ENOENT;
    return "cannot start " + argv[0] + ": " + std::strerror(error);
  }
  pid_ = pid;
  return {};
}

std::string ChildProcess::Summary(const std::string& how) const {
  std::string text;
  if (errors_ >= 0) {
    char buffer[4096];
    off_t size = lseek(errors_, 0, SEEK_END);
    off_t from = size > off_t(sizeof buffer) ? size - off_t(sizeof buffer) : 0;
    ssize_t n = pread(errors_, buffer, sizeof buffer, from);
    if (n > 0) text.assign(buffer, size_t(n));
  }
  // Its last line that says something, in one line of printable text.
  std::string last, line;
  for (char c : text + "\n") {
    if (c == '\n' || c == '\r') {
      if (line.find_first_not_of(' ') != std::string::npos) last = line;
      line.clear();
    } else {
      line += (static_cast<unsigned char>(c) < 32 || c == 127) ? ' ' : c;
    }
  }
  size_t start = last.find_first_not_of(' ');
  last = start == std::string::npos ? "" : last.substr(start, 200);
  return last.empty() ? how : how + ": " + last;
}

std::string ChildProcess::Wait() {
  if (pid_ <= 0) return "it was not started";
  const unsigned stopsAtStart = StopSignalsReceived();
  std::chrono::steady_clock::time_point stopSeen{};
  bool stopped = false;
  for (;;) {
    int raw = 0;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return {};
      return Summary(StatusText(raw));
    }
    if (done < 0 && errno != EINTR) {
      pid_ = -1;
      return std::string("cannot wait for it: ") + std::strerror(errno);
    }
    unsigned stops = StopSignalsReceived();
    if (stops > stopsAtStart) {
      Kill();
      return Summary("killed at a stop signal");
    }
    auto now = std::chrono::steady_clock::now();
    if (stops > 0 && !stopped) {
      stopped = true;
      stopSeen = now;
    }
    if (stopped && now - stopSeen > std::chrono::seconds(kGraceSeconds)) {
      Kill();
      return Summary("killed: it had not finished " + std::to_string(kGraceSeconds) + " s after the stop signal");
    }
    // The first stop signal cuts the nap short; a later one interrupts it.
    int wake = StopSignalDescriptor();
    pollfd fd{wake, POLLIN, 0};
    poll(&fd, stops == 0 && wake >= 0 ? 1 : 0, 20);
  }
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int raw;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace frontend
