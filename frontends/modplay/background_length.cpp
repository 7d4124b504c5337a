#include "frontends/modplay/background_length.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace modplay {

namespace {

// What the child writes: whether the song started and ended, its length
// in clocks, and each order entry's first row.
struct Findings {
  uint8_t known;
  uint64_t length;
  uint32_t orderStarts[128];
};

[[noreturn]] void MeasureAndExit(const machine::MachineConfig& config, const ProgramRequest& request, int to,
                                 pid_t parent) {
  // The child ends with the run: its parent's end or a stop signal ends it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP, SIGCONT, SIGWINCH})
    std::signal(signal, SIG_DFL);
  // Nothing of the parent's stays open here but the pipe: no output, no lock,
  // no sound server's connection is held by the child.
  constexpr int kPipe = 3;
  if (to != kPipe && dup2(to, kPipe) != kPipe) _exit(1);
  close_range(kPipe + 1, ~0u, 0);
  // The song that plays comes first.
  setpriority(PRIO_PROCESS, 0, 10);
  SongTimes times = SongLength(config, request, [] { return false; });
  Findings findings{};
  findings.known = times.length.has_value();
  findings.length = times.length.value_or(0);
  std::memcpy(findings.orderStarts, times.orderStarts.data(), sizeof findings.orderStarts);
  const char* bytes = reinterpret_cast<const char*>(&findings);
  for (size_t sent = 0; sent < sizeof findings;) {
    ssize_t n = write(kPipe, bytes + sent, sizeof findings - sent);
    if (n <= 0) _exit(1);
    sent += size_t(n);
  }
  _exit(0);
}

}  // namespace

BackgroundLength::BackgroundLength(const machine::MachineConfig& config, const ProgramRequest& request) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  pid_t parent = getpid();
  child_ = fork();
  if (child_ == 0) {
    close(ends[0]);
    MeasureAndExit(config, request, ends[1], parent);
  }
  close(ends[1]);
  if (child_ < 0) {
    close(ends[0]);
    return;
  }
  from_ = ends[0];
  fcntl(from_, F_SETFL, fcntl(from_, F_GETFL) | O_NONBLOCK);
}

BackgroundLength::~BackgroundLength() { Stop(); }

void BackgroundLength::Stop() {
  if (from_ >= 0) close(from_);
  from_ = -1;
  if (child_ > 0) {
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

const std::optional<SongTimes>& BackgroundLength::Poll() {
  if (from_ < 0) return times_;
  char bytes[sizeof(Findings)];
  for (;;) {
    ssize_t n = read(from_, bytes, sizeof bytes);
    if (n > 0) {
      received_.append(bytes, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return times_;
    break;  // the child has ended
  }
  if (received_.size() == sizeof(Findings)) {
    Findings findings;
    std::memcpy(&findings, received_.data(), sizeof findings);
    SongTimes times;
    if (findings.known) times.length = findings.length;
    std::memcpy(times.orderStarts.data(), findings.orderStarts, sizeof findings.orderStarts);
    times_ = times;
  }
  Stop();
  return times_;
}

}  // namespace modplay
