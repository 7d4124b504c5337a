// The terminal a live run is played from: keys read one at a time without
// echo, and one status line on standard error that is rewritten in place.
// The terminal's modes come back however the run ends (the object's end,
// exit, or a stop signal, which ends the run through its normal path).
#pragma once
#include <string>
#include <vector>

namespace modplay {

enum class Key { kPause, kPreviousOrder, kNextOrder, kNextFile, kPreviousFile, kMute, kLouder, kQuieter, kQuit, kHelp };

struct KeyPress {
  Key key;
  int channel = 0;  // kMute: 0..7
};

class Terminal {
 public:
  // True when standard input and standard error are both a terminal.
  static bool Interactive();
  Terminal();  // takes the keys: no echo, no line editing
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The keys typed since the last call; never waits.
  std::vector<KeyPress> Keys();
  void Status(const std::string& line);
  // A line of its own above the status line.
  void Say(const std::string& line);
  // Clears the status line for the run's last words.
  void Finish();

 private:
  std::string pending_;  // bytes of an escape sequence not yet complete
  bool statusShown_ = false;
};

}  // namespace modplay
