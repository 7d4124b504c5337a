#include "frontends/modplay/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace modplay {

namespace {

termios saved;
bool taken = false;

void Restore() {
  if (taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  taken = false;
}

}  // namespace

bool Terminal::Interactive() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

Terminal::Terminal() {
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // ISIG stays: Ctrl-C is still SIGINT
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  static bool registered = false;
  if (!registered) std::atexit(Restore);
  registered = true;
  taken = true;
}

Terminal::~Terminal() {
  Finish();
  Restore();
}

std::vector<KeyPress> Terminal::Keys() {
  std::vector<KeyPress> keys;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  char bytes[64];
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) break;
    pending_.append(bytes, size_t(n));
  }
  size_t i = 0;
  while (i < pending_.size()) {
    char c = pending_[i];
    if (c == '\x1b' && i + 1 < pending_.size() && pending_[i + 1] != '[') {
      ++i;  // Escape alone
      continue;
    }
    if (c == '\x1b') {
      if (i + 2 >= pending_.size()) break;  // the rest of the sequence is still to come
      if (pending_[i + 1] == '[' && pending_[i + 2] == 'C') keys.push_back({Key::kNextOrder});
      if (pending_[i + 1] == '[' && pending_[i + 2] == 'D') keys.push_back({Key::kPreviousOrder});
      i += 3;
      continue;
    }
    ++i;
    switch (c) {
      case ' ': keys.push_back({Key::kPause}); break;
      case 'n': keys.push_back({Key::kNextFile}); break;
      case 'p': keys.push_back({Key::kPreviousFile}); break;
      case '+': case '=': keys.push_back({Key::kLouder}); break;
      case '-': keys.push_back({Key::kQuieter}); break;
      case 'q': case 'Q': keys.push_back({Key::kQuit}); break;
      case 'h': case '?': keys.push_back({Key::kHelp}); break;
      default:
        if (c >= '1' && c <= '8') keys.push_back({Key::kMute, c - '1'});
    }
  }
  pending_.erase(0, i);
  return keys;
}

void Terminal::Status(const std::string& line) {
  std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
  std::fflush(stderr);
  statusShown_ = true;
}

void Terminal::Say(const std::string& line) {
  std::fprintf(stderr, "%s%s\n", statusShown_ ? "\r\x1b[K" : "", line.c_str());
  statusShown_ = false;
}

void Terminal::Finish() {
  if (statusShown_) std::fprintf(stderr, "\r\x1b[K");
  statusShown_ = false;
  std::fflush(stderr);
}

}  // namespace modplay
