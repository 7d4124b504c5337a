#include "frontends/modplay/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace modplay {

namespace {

// A sequence still incomplete after this long was Escape pressed alone (or
// the rest was lost): it is dropped.
constexpr auto kSequenceGiveUp = std::chrono::milliseconds(100);
constexpr char kClearLine[] = "\r\x1b[K";

// Shared with the signal handlers.
termios saved;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t statusOnScreen = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
struct sigaction previousStop, previousContinue, previousResize;

void Restore() {
  if (taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  taken = 0;
}

void OnStopKey(int);

void CatchStopKey() {
  struct sigaction action {};
  action.sa_handler = OnStopKey;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl-Z: the terminal as the shell expects it back, then the stop itself
// (the default action, which a job whose process group has no parent
// outside it does not get); once continued, this handler again.
void OnStopKey(int) {
  int error = errno;
  Restore();
  if (statusOnScreen && write(STDERR_FILENO, kClearLine, sizeof kClearLine - 1) < 0) {
  }
  statusOnScreen = 0;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  CatchStopKey();
  resumed = 1;
  errno = error;
}

void OnContinue(int) { resumed = 1; }
void OnResize(int) { resized = 1; }

void Catch(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

bool Foreground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

size_t Columns(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string CutToColumns(const std::string& text, size_t columns) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (n++ == columns) return text.substr(0, i);
  }
  return text;
}

bool Terminal::Interactive() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

Terminal::Terminal() {
  static bool registered = false;
  if (!registered) std::atexit(Restore);
  registered = true;
  resumed = 0;
  resized = 0;
  sigaction(SIGTSTP, nullptr, &previousStop);
  CatchStopKey();
  Catch(SIGCONT, OnContinue, &previousContinue);
  Catch(SIGWINCH, OnResize, &previousResize);
  Take();
}

Terminal::~Terminal() {
  Finish();
  Restore();
  sigaction(SIGTSTP, &previousStop, nullptr);
  sigaction(SIGCONT, &previousContinue, nullptr);
  sigaction(SIGWINCH, &previousResize, nullptr);
}

// In the background the terminal is the foreground job's: touching its
// modes or reading it would stop this one.
void Terminal::Take() {
  if (taken || !Foreground() || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // ISIG stays: Ctrl-C is still SIGINT, Ctrl-Z SIGTSTP
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) taken = 1;
}

bool Terminal::Taken() const { return taken != 0; }

int Terminal::KeysFd() const { return taken ? STDIN_FILENO : -1; }

std::vector<KeyPress> Terminal::Keys() {
  if (resumed) {
    resumed = 0;
    statusShown_ = false;
    statusOnScreen = 0;
    Take();
  }
  if (!taken) return {};
  pollfd in{STDIN_FILENO, POLLIN, 0};
  char bytes[64];
  bool arrived = false;
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) break;
    if (pending_.empty()) pendingSince_ = std::chrono::steady_clock::now();
    pending_.append(bytes, size_t(n));
    arrived = true;
  }
  std::vector<KeyPress> keys = TakeKeys(pending_);
  if (!pending_.empty() && !arrived && std::chrono::steady_clock::now() - pendingSince_ >= kSequenceGiveUp)
    pending_.clear();
  if (!pending_.empty() && arrived) pendingSince_ = std::chrono::steady_clock::now();
  return keys;
}

bool Terminal::StatusStale() const { return resized != 0 || (taken && !statusShown_); }

int Terminal::Columns() {
  if (resized || columns_ == 0) {
    resized = 0;
    winsize size{};
    columns_ = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }
  return columns_;
}

void Terminal::Status(const std::string& line) {
  if (!taken) return;
  // The last column is left free: a character there would wrap the line
  // on some terminals.
  int room = Columns() - 1;
  std::string text = kClearLine;
  text.insert(1, CutToColumns(line, size_t(room > 0 ? room : 0)));
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  statusShown_ = true;
  statusOnScreen = 1;
}

void Terminal::Say(const std::string& line) {
  std::fprintf(stderr, "%s%s\n", statusShown_ ? kClearLine : "", line.c_str());
  statusShown_ = false;
  statusOnScreen = 0;
}

void Terminal::Finish() {
  if (statusShown_) std::fputs(kClearLine, stderr);
  statusShown_ = false;
  statusOnScreen = 0;
  std::fflush(stderr);
}

}  // namespace modplay
