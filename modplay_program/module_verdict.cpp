#include "modplay_program/module_verdict.h"

namespace modplay_program {

namespace {

constexpr uint16_t kSignatureAt = 1080;

uint16_t BigEndianWord(const uint8_t* at) { return uint16_t((at[0] << 8) | at[1]); }

bool PrintableName(const uint8_t* at, uint16_t size) {
  for (uint16_t i = 0; i < size; ++i)
    if (at[i] != 0 && (at[i] < 32 || at[i] == 127)) return false;
  return true;
}

// The signatures the player knows, with their channel counts.
uint8_t ChannelsOf(const uint8_t* s) {
  struct Known {
    char text[5];
    uint8_t channels;
  };
  static const Known kKnown[] = {{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8}, {"OCTA", 8}};
  for (const Known& k : kKnown)
    if (s[0] == uint8_t(k.text[0]) && s[1] == uint8_t(k.text[1]) && s[2] == uint8_t(k.text[2]) &&
        s[3] == uint8_t(k.text[3]))
      return k.channels;
  return 0;
}

// Sample bytes the loader reads: it passes over samples of two words or fewer.
uint32_t SampleBytes(const uint8_t* header, uint16_t samples) {
  uint32_t total = 0;
  for (uint16_t s = 0; s < samples; ++s) {
    uint32_t bytes = uint32_t(BigEndianWord(header + 20 + 30 * s + 22)) * 2;
    if (bytes > 4) total += bytes;
  }
  return total;
}

// A 15-sample header carries no signature: its values must be a module's.
bool Plausible15(const uint8_t* header, uint32_t fileSize) {
  if (fileSize < kHeader15Bytes || !PrintableName(header, 20)) return false;
  for (uint16_t s = 0; s < 15; ++s) {
    const uint8_t* h = header + 20 + 30 * s;
    if (!PrintableName(h, 22) || h[25] > 64 || uint32_t(BigEndianWord(h + 22)) * 2 > fileSize) return false;
  }
  const uint8_t* song = header + 470;
  if (song[0] < 1 || song[0] > 128) return false;
  for (uint16_t i = 0; i < 128; ++i)
    if (song[2 + i] >= 128) return false;
  return true;
}

}  // namespace

Verdict JudgeModule(const uint8_t* header, uint32_t fileSize) {
  Verdict v = {kVerdictPlays, 0, 4, 0, 0, 0};
  if (fileSize == 0) {
    v.kind = kVerdictEmpty;
    return v;
  }
  uint8_t channels = fileSize >= kHeader31Bytes ? ChannelsOf(header + kSignatureAt) : 0;
  if (channels == 0 && !Plausible15(header, fileSize)) {
    // The start of a module the file cuts short: printable names where the
    // title and the first sample's header stand.
    bool moduleStart = fileSize < kHeader31Bytes && fileSize >= 50 && PrintableName(header, 20) &&
                       PrintableName(header + 20, 22);
    v.kind = moduleStart ? kVerdictHeaderCut : kVerdictNoModule;
    v.needed = kHeader31Bytes;
    return v;
  }
  v.has31Samples = channels != 0;
  v.channels = channels ? channels : 4;
  const uint8_t* song = header + (v.has31Samples ? 950 : 470);
  uint16_t highest = 0;
  for (uint16_t i = 0; i < 128; ++i)
    if (song[2 + i] > highest) highest = song[2 + i];
  uint32_t patternsEnd = uint32_t(v.has31Samples ? kHeader31Bytes : kHeader15Bytes) +
                         uint32_t(highest + 1) * 256u * v.channels;
  if (patternsEnd > fileSize) {
    v.kind = kVerdictPatternsCut;
    v.needed = patternsEnd;
    return v;
  }
  v.sampleBytes = SampleBytes(header, v.has31Samples ? 31 : 15);
  uint32_t end = patternsEnd + v.sampleBytes;
  v.missingSampleBytes = end > fileSize ? end - fileSize : 0;
  return v;
}

}  // namespace modplay_program
