#include "modplay_program/command_line.h"

#include "platform/dos.h"
#include "platform/far_memory.h"

namespace modplay_program {

namespace {

constexpr uint16_t kTailAt = 0x80;
constexpr uint32_t kLongestMs = 24000000;

// The tail's words, split at blanks in place; a word in double quotes
// keeps its blanks, and "" in it stands for one ". Returns their number, or
// most + 1 when there are more or a quote is not closed where a word ends.
uint16_t Words(char* text, char** words, bool* quoted, uint16_t most) {
  uint16_t n = 0;
  for (char* p = text; *p;) {
    while (*p == ' ' || *p == '\t') *p++ = 0;
    if (!*p) break;
    if (n == most) return uint16_t(most + 1);
    quoted[n] = *p == '"';
    words[n++] = p;
    if (!quoted[n - 1]) {
      while (*p && *p != ' ' && *p != '\t') ++p;
      continue;
    }
    // Unquoted in place: what is kept moves left over the quotes.
    char* kept = p;
    for (++p;; ++p) {
      if (!*p) return uint16_t(most + 1);
      if (*p == '"' && p[1] == '"') {
        *kept++ = *p++;
      } else if (*p == '"') {
        break;
      } else {
        *kept++ = *p;
      }
    }
    ++p;
    if (*p && *p != ' ' && *p != '\t') return uint16_t(most + 1);
    *kept = 0;
  }
  return n;
}

// Seconds with up to three decimals, as milliseconds.
bool ParseSeconds(const char* text, uint32_t& ms) {
  uint32_t whole = 0, fraction = 0, scale = 1000;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    whole = whole * 10 + uint32_t(*p - '0');
    if (whole > kLongestMs / 1000) return false;
  }
  bool digits = p != text;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      if (scale == 1) return false;
      scale /= 10;
      fraction += uint32_t(*p - '0') * scale;
      digits = true;
    }
  }
  ms = whole * 1000 + fraction;
  return digits && *p == 0 && ms >= 1 && ms <= kLongestMs;
}

bool IsSwitch(const char* word, char letter) {
  return word[0] == '/' && (word[1] == letter || word[1] == letter + ('a' - 'A')) && word[2] == 0;
}

// "/X:n" for the switch letter X, n from 0 to most.
bool ParseNumberSwitch(const char* word, char letter, uint8_t most, uint8_t& value) {
  if (word[0] != '/' || (word[1] != letter && word[1] != letter + ('a' - 'A')) || word[2] != ':' || !word[3])
    return false;
  uint16_t n = 0;
  for (const char* p = word + 3; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = uint16_t(n * 10 + uint16_t(*p - '0'));
    if (n > most) return false;
  }
  value = uint8_t(n);
  return true;
}

}  // namespace

bool ReadCommandLine(CommandLine& line) {
  char tail[128];
  platform::FarPtr at = platform::MakeFar(platform::DosGetPsp(), kTailAt);
  uint8_t length = platform::PeekByte(at);
  if (length > 126) length = 126;
  for (uint8_t i = 0; i < length; ++i) tail[i] = char(platform::PeekByte(platform::MakeFar(at.segment, uint16_t(kTailAt + 1 + i))));
  tail[length] = 0;

  char* words[8];
  bool quoted[8];
  uint16_t count = Words(tail, words, quoted, 8);
  if (count > 8) return false;
  line = CommandLine{};
  line.rounds = 1;
  uint16_t plain = 0;
  const char* file = nullptr;
  const char* seconds = nullptr;
  for (uint16_t w = 0; w < count; ++w) {
    if (quoted[w]) {
      // A name in quotes is a file's, whatever it begins with.
      if (plain != 0) return false;
      file = words[w];
      ++plain;
    } else if (IsSwitch(words[w], 'F')) {
      line.force = true;
    } else if (IsSwitch(words[w], 'T')) {
      line.markTicks = true;
    } else if (IsSwitch(words[w], 'R')) {
      line.printRows = true;
    } else if (IsSwitch(words[w], 'X')) {
      line.protracker = true;
    } else if (words[w][0] == '/') {
      if (!ParseNumberSwitch(words[w], 'O', 127, line.startOrder) && !ParseNumberSwitch(words[w], 'P', 100, line.rounds))
        return false;
    } else if (plain == 0) {
      file = words[w];
      ++plain;
    } else if (plain == 1) {
      seconds = words[w];
      ++plain;
    } else {
      return false;
    }
  }
  if (!file || !file[0]) return false;
  if (seconds && !ParseSeconds(seconds, line.stopAtMs)) return false;
  uint16_t n = 0;
  while (file[n] && n + 1 < uint16_t(sizeof line.file)) {
    line.file[n] = file[n];
    ++n;
  }
  line.file[n] = 0;
  return true;
}

}  // namespace modplay_program
