// Where a ProTracker module's fields stand: the two header layouts (31
// samples behind a signature at 1080, or 15 samples without one), the sample
// headers, the song fields, and the signatures with their channel counts.
// All 16-bit values in a module are big-endian. Host-free and DOS-safe.
#pragma once
#include "platform/types.h"

namespace protracker {

constexpr uint16_t kTitleBytes = 20;
constexpr uint16_t kSampleHeadersAt = 20;
constexpr uint16_t kSampleHeaderBytes = 30;
constexpr uint16_t kSampleNameBytes = 22;
constexpr uint16_t kOrderEntries = 128;
constexpr uint16_t kRowsPerPattern = 64;
constexpr uint16_t kCellBytes = 4;
constexpr uint16_t kSignatureAt = 1080;
constexpr uint16_t kSignatureBytes = 4;
constexpr uint16_t kHeader31Bytes = 1084;  // the 31-sample header, signature included
constexpr uint16_t kHeader15Bytes = 600;

// A header layout: its sample count, where the song fields (song length,
// restart byte, the 128 order entries) begin, and where the patterns begin.
struct Layout {
  uint16_t sampleCount;
  uint16_t songFieldsAt;
  uint16_t patternsAt;
};
inline constexpr Layout kLayout31 = {31, 950, kHeader31Bytes};
inline constexpr Layout kLayout15 = {15, 470, kHeader15Bytes};

// Offsets within a sample header. Lengths and loops are stored in words.
enum SampleField : uint16_t {
  kSampleName = 0,
  kSampleWords = 22,
  kSampleFinetune = 24,  // low nibble: 0..7, then -8..-1
  kSampleVolume = 25,    // 0..64
  kSampleLoopStart = 26,
  kSampleLoopLength = 28,
};

// Byte offset of sample header `index` (0-based) from the module's start.
constexpr uint16_t SampleHeaderAt(uint16_t index) { return uint16_t(kSampleHeadersAt + kSampleHeaderBytes * index); }

constexpr uint16_t BigEndianWord(const uint8_t* at) { return uint16_t((at[0] << 8) | at[1]); }

// The finetune nibble as a signed value, -8..7.
constexpr int8_t SignedFinetune(uint8_t stored) {
  return int8_t((stored & 0x0F) >= 8 ? (stored & 0x0F) - 16 : (stored & 0x0F));
}

// The signatures, each with its channel count. The show's player knows the
// first five; the others are modules of the same layout from other trackers,
// read in ProTracker's way of playing (the show's player takes them for the
// 15-sample layout).
struct Signature {
  char text[5];
  uint8_t channels;
  bool showPlayer;    // one of the five the show's player reads
  bool patternPairs;  // FLT8: an order entry names two 4-channel patterns, side by side
};
inline constexpr Signature kSignatures[] = {
    {"M.K.", 4, true, false}, {"FLT4", 4, true, false}, {"6CHN", 6, true, false}, {"8CHN", 8, true, false},
    {"OCTA", 8, true, false}, {"M!K!", 4, false, false}, {"4CHN", 4, false, false}, {"FLT8", 8, false, true},
    {"1CHN", 1, false, false}, {"2CHN", 2, false, false}, {"3CHN", 3, false, false}, {"5CHN", 5, false, false},
    {"7CHN", 7, false, false},
};

enum SignatureSet : uint8_t { kShowSignatures, kAllSignatures };

// The signature the four bytes at `at` spell, among those of the set;
// nullptr when none (case-sensitive, byte for byte).
constexpr const Signature* FindSignature(const uint8_t* at, SignatureSet set) {
  for (const Signature& s : kSignatures) {
    if (set == kShowSignatures && !s.showPlayer) continue;
    if (at[0] == uint8_t(s.text[0]) && at[1] == uint8_t(s.text[1]) && at[2] == uint8_t(s.text[2]) &&
        at[3] == uint8_t(s.text[3]))
      return &s;
  }
  return nullptr;
}

// The four-channel patterns an order entry stands for in a file with
// pattern pairs: entry e names pair e / 2.
constexpr uint16_t PairOfOrderEntry(uint8_t entry) { return uint16_t(entry >> 1); }

// Bytes of pattern data a module holds, from the highest of its 128 order
// entries (every entry counts, also those past the song's length).
constexpr uint32_t PatternBytes(uint8_t highestOrderEntry, const Signature* signature) {
  if (signature && signature->patternPairs) return (uint32_t(PairOfOrderEntry(highestOrderEntry)) + 1u) * 2u * 1024u;
  uint32_t channels = signature ? signature->channels : 4u;
  return (uint32_t(highestOrderEntry) + 1u) * kRowsPerPattern * kCellBytes * channels;
}

}  // namespace protracker
