/*
 * Judges a module by its header bytes and the file's size alone. JudgeModule looks for a signature
 * first and falls back on the plausibility of a 15-sample header; that choice fixes the layout,
 * from which it works out where patterns and samples end. Each refusal returns at once, so the
 * later steps read only a header the file holds in full.
 */
#include "modplay_program/module_verdict.h"

namespace modplay_program {

namespace {

using namespace protracker;

// Zero bytes pass at any place, and so do codes from 128 up; only 1 to 31 and 127 are refused.
bool PrintableName(const uint8_t* at, uint16_t size) {
  for (uint16_t i = 0; i < size; ++i)
    if (at[i] != 0 && (at[i] < 32 || at[i] == 127)) return false;
  return true;
}

// Lengths are stored in words, so 65,535 becomes 131,070 bytes and needs the 32-bit result.
uint32_t SampleBytesAt(const uint8_t* header, uint16_t index) {
  return uint32_t(BigEndianWord(header + SampleHeaderAt(index) + kSampleWords)) * 2;
}

// Sample bytes the loader reads: it passes over samples of two words or fewer.
uint32_t SampleBytes(const uint8_t* header, uint16_t samples) {
  uint32_t total = 0;
  for (uint16_t s = 0; s < samples; ++s) {
    uint32_t bytes = SampleBytesAt(header, s);
    if (bytes > 4) total += bytes;
  }
  return total;
}

// A 15-sample header carries no signature: its values must be a module's.
bool Plausible15(const uint8_t* header, uint32_t fileSize) {
  if (fileSize < kHeader15Bytes || !PrintableName(header, kTitleBytes)) return false;
  for (uint16_t s = 0; s < kLayout15.sampleCount; ++s) {
    const uint8_t* h = header + SampleHeaderAt(s);
    if (!PrintableName(h, kSampleNameBytes) || h[kSampleVolume] > 64 || SampleBytesAt(header, s) > fileSize)
      return false;
  }
  // Byte 0 is the song length, byte 1 is not checked, and the order entries start at byte 2.
  const uint8_t* song = header + kLayout15.songFieldsAt;
  if (song[0] < 1 || song[0] > 128) return false;
  for (uint16_t i = 0; i < kOrderEntries; ++i)
    if (song[2 + i] >= 128) return false;
  return true;
}

}  // namespace

// Entries past the song's length count too, so a pattern named only there must also be in the
// file.
uint8_t HighestOrderEntry(const uint8_t* header, const protracker::Layout& layout) {
  const uint8_t* orders = header + layout.songFieldsAt + 2;
  uint8_t highest = 0;
  for (uint16_t i = 0; i < kOrderEntries; ++i)
    if (orders[i] > highest) highest = orders[i];
  return highest;
}

Verdict JudgeModule(const uint8_t* header, uint32_t fileSize, SignatureSet signatures) {
  Verdict v = {kVerdictPlays, 0, 4, 0, 0, 0, nullptr};
  if (fileSize == 0) {
    v.kind = kVerdictEmpty;
    return v;
  }
  const Signature* signature = fileSize >= kHeader31Bytes ? FindSignature(header + kSignatureAt, signatures) : nullptr;
  if (!signature && !Plausible15(header, fileSize)) {
    // The start of a module the file cuts short: printable names where the
    // title and the first sample's header stand.
    bool moduleStart = fileSize < kHeader31Bytes && fileSize >= 50 && PrintableName(header, kTitleBytes) &&
                       PrintableName(header + kSampleHeadersAt, kSampleNameBytes);
    v.kind = moduleStart ? kVerdictHeaderCut : kVerdictNoModule;
    v.needed = kHeader31Bytes;
    return v;
  }
  v.signature = signature;
  v.has31Samples = signature != nullptr;
  v.channels = signature ? signature->channels : 4;
  const Layout& layout = signature ? kLayout31 : kLayout15;
  uint32_t patternsEnd = uint32_t(layout.patternsAt) + PatternBytes(HighestOrderEntry(header, layout), signature);
  if (patternsEnd > fileSize) {
    v.kind = kVerdictPatternsCut;
    v.needed = patternsEnd;
    return v;
  }
  v.sampleBytes = SampleBytes(header, layout.sampleCount);
  uint32_t end = patternsEnd + v.sampleBytes;
  // With patterns ending at 5,000, 3,000 sample bytes and a file of 7,500, 500 are missing; the
  // verdict remains kVerdictPlays.
  v.missingSampleBytes = end > fileSize ? end - fileSize : 0;
  return v;
}

}  // namespace modplay_program
