// The terminal a live run is played from: keys read one at a time without
// echo, and one status line on standard error that is rewritten in place,
// never longer than the terminal is wide. The terminal's modes come back
// however the run ends (the object's end, exit, or a stop signal, which ends
// the run through its normal path), while the job is stopped (Ctrl-Z) and
// while it runs in the background; they are taken again when it is back in
// the foreground.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "frontends/modplay/key_reader.h"

namespace modplay {

class Terminal {
 public:
  // True when standard input and standard error are both a terminal.
  static bool Interactive();
  Terminal();  // takes the keys, if the run is in the foreground: no echo, no line editing
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether the keys are taken: the run is the terminal's foreground job.
  bool Taken() const;
  // The keys typed since the last call; never waits. Also where a job that
  // was stopped or sent to the background takes the terminal back once it
  // is in the foreground again.
  std::vector<KeyPress> Keys();
  // The descriptor the keys come from, for a wait that wakes on them; -1
  // while they are not taken.
  int KeysFd() const;
  // The status line, cut to the terminal's width; drawn only in the foreground.
  void Status(const std::string& line);
  // Whether the terminal was resized or the job came back since the last
  // status line: it is to be drawn again.
  bool StatusStale() const;
  // The terminal's width in columns (80 when it does not say).
  int Columns();
  // A line of its own above the status line.
  void Say(const std::string& line);
  // Clears the status line for the run's last words.
  void Finish();

 private:
  void Take();

  std::string pending_;  // bytes of an escape sequence not yet complete
  std::chrono::steady_clock::time_point pendingSince_;
  bool statusShown_ = false;
  int columns_ = 0;  // 0: to be read
};

// The number of characters of UTF-8 text (each of this program's
// characters is one column wide), and the text cut to `columns` of them.
size_t Columns(const std::string& text);
std::string CutToColumns(const std::string& text, size_t columns);

}  // namespace modplay
