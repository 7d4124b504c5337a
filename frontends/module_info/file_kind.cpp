#include "frontends/module_info/file_kind.h"

#include <cstring>

namespace module_info {

namespace {

bool HasAt(std::span<const uint8_t> bytes, size_t at, const char* text) {
  size_t n = std::strlen(text);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// Text: no control bytes but the usual white space, in the first 4 KB;
// bytes above 127 are taken as part of UTF-8 or another 8-bit encoding.
bool LooksLikeText(std::span<const uint8_t> bytes) {
  size_t n = bytes.size() < 4096 ? bytes.size() : 4096;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    if (c < 32 && c != '\n' && c != '\r' && c != '\t' && c != '\f') return false;
    if (c == 127) return false;
  }
  return n > 0;
}

}  // namespace

std::string RecognisedKind(std::span<const uint8_t> bytes) {
  struct Magic {
    size_t at;
    const char* text;
    const char* kind;
  };
  static constexpr Magic kMagics[] = {
      {0, "Extended Module: ", "an XM module"},
      {44, "SCRM", "an S3M module"},
      {0, "IMPM", "an IT module"},
      {0, "MThd", "a MIDI file"},
      {0, "RIFF", "a RIFF file (WAV or similar)"},
      {0, "OggS", "an Ogg stream"},
      {0, "fLaC", "a FLAC stream"},
      {0, "ID3", "an MP3 file"},
      {0, "PK\x03\x04", "a ZIP archive"},
      {0, "\x1f\x8b", "a gzip stream"},
      {0, "\x7f" "ELF", "an ELF executable"},
  };
  for (const Magic& m : kMagics)
    if (HasAt(bytes, m.at, m.text)) return m.kind;
  if (LooksLikeText(bytes)) return "text";
  return "";
}

}  // namespace module_info
