#include "frontends/modplay/key_reader.h"

#include <optional>

namespace modplay {

namespace {

constexpr char kEscape = '\x1b';

// The length of the escape sequence at `at` (a CSI, SS3, a string sequence
// such as OSC, or Escape and one character), or none while it is not whole.
std::optional<size_t> SequenceLength(const std::string& bytes, size_t at) {
  if (at + 1 >= bytes.size()) return std::nullopt;
  char kind = bytes[at + 1];
  if (kind == '[') {  // CSI: parameter and intermediate bytes, then a final byte
    for (size_t i = at + 2; i < bytes.size(); ++i)
      if (bytes[i] >= 0x40 && bytes[i] <= 0x7e) return i - at + 1;
    return std::nullopt;
  }
  if (kind == 'O') {  // SS3: one character follows
    if (at + 2 >= bytes.size()) return std::nullopt;
    return 3;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {  // to BEL or ST (Escape \)
    for (size_t i = at + 2; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') return i - at + 1;
      if (bytes[i] == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i - at + 2;
    }
    return std::nullopt;
  }
  return 2;  // Alt and a key, or Escape and what followed it
}

// An arrow as the terminal sends it, cursor or application mode, without
// a modifier (ESC [ C, ESC [ 1 C, ESC O C).
std::optional<Key> Arrow(const std::string& sequence) {
  char last = sequence.back();
  std::string middle = sequence.substr(2, sequence.size() - 3);
  if (middle != "" && middle != "1") return std::nullopt;
  if (last == 'C') return Key::kNextOrder;
  if (last == 'D') return Key::kPreviousOrder;
  return std::nullopt;
}

std::optional<KeyPress> Plain(char c) {
  switch (c) {
    case ' ': return KeyPress{Key::kPause};
    case 'n': return KeyPress{Key::kNextFile};
    case 'p': return KeyPress{Key::kPreviousFile};
    case '+': case '=': return KeyPress{Key::kLouder};
    case '-': return KeyPress{Key::kQuieter};
    case 'q': case 'Q': return KeyPress{Key::kQuit};
    case 'h': case '?': return KeyPress{Key::kHelp};
    default:
      if (c >= '1' && c <= '8') return KeyPress{Key::kMute, c - '1'};
      return std::nullopt;
  }
}

}  // namespace

std::vector<KeyPress> TakeKeys(std::string& bytes) {
  std::vector<KeyPress> keys;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEscape) {
      if (std::optional<KeyPress> key = Plain(bytes[i])) keys.push_back(*key);
      ++i;
      continue;
    }
    std::optional<size_t> length = SequenceLength(bytes, i);
    if (!length) break;
    std::string sequence = bytes.substr(i, *length);
    if (*length >= 3 && (sequence[1] == '[' || sequence[1] == 'O'))
      if (std::optional<Key> arrow = Arrow(sequence)) keys.push_back({*arrow});
    i += *length;
  }
  bytes.erase(0, i);
  return keys;
}

}  // namespace modplay
