// The listener's keys from the bytes a terminal sends: one byte a key, or a
// whole escape sequence (the arrows, and every other key that sends one,
// which is read to its end and passed over, so that none of its bytes reads
// as a key of its own).
#pragma once
#include <string>
#include <vector>

namespace modplay {

enum class Key { kPause, kPreviousOrder, kNextOrder, kNextFile, kPreviousFile, kMute, kLouder, kQuieter, kQuit, kHelp };

struct KeyPress {
  Key key;
  int channel = 0;  // kMute: 0..7

  bool operator==(const KeyPress&) const = default;
};

// Takes the keys from the front of `bytes`, leaving there what may be the
// start of an escape sequence still to come.
std::vector<KeyPress> TakeKeys(std::string& bytes);

}  // namespace modplay
