// Whether a file is a module this player plays, judged from its first bytes
// (up to the 1,084 of the 31-sample header) and its size, before the player
// loads it: a signature the player knows at 1080, or a 15-sample header whose
// values are a module's; and whether the file holds what that header implies.
#pragma once
#include "formats/protracker_layout.h"
#include "platform/types.h"

namespace modplay_program {

constexpr uint16_t kHeader31Bytes = protracker::kHeader31Bytes;
constexpr uint16_t kHeader15Bytes = protracker::kHeader15Bytes;

enum VerdictKind : uint8_t {
  kVerdictPlays,         // missingSampleBytes may still say the samples are cut short
  kVerdictEmpty,
  kVerdictNoModule,      // nothing the player reads
  kVerdictHeaderCut,     // the start of a module, shorter than its header
  kVerdictPatternsCut,   // the file ends inside the patterns its order list asks for
};

struct Verdict {
  VerdictKind kind;
  uint8_t has31Samples;
  uint8_t channels;
  uint32_t needed;              // kVerdictHeaderCut, kVerdictPatternsCut: the bytes the file would need
  uint32_t sampleBytes;         // sample data the loader reads
  uint32_t missingSampleBytes;  // of it, what the file lacks
  const protracker::Signature* signature;  // none for the 15-sample layout
};

// header: the file's first min(fileSize, 1,084) bytes; signatures: those the
// chosen way of playing reads (the show's player knows five).
Verdict JudgeModule(const uint8_t* header, uint32_t fileSize,
                    protracker::SignatureSet signatures = protracker::kShowSignatures);

// The highest of the 128 order entries of a header in that layout.
uint8_t HighestOrderEntry(const uint8_t* header, const protracker::Layout& layout);

}  // namespace modplay_program
