// What the header of a ProTracker module says, read from bytes in memory the
// way the player's loader reads them: the layout its signature picks (31
// samples, else 15), the song fields and every sample's header.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/protracker.h"

namespace module_info {

// The two ways modplay plays a module: as the show's player, or as
// ProTracker 2.3 (--protracker).
enum class Playing { kShowPlayer, kProTracker };

struct SampleHeader {
  int number = 0;  // 1-based
  std::string name;
  uint32_t length = 0;      // bytes, as stored (words x 2)
  uint32_t loopStart = 0;   // bytes
  uint32_t loopLength = 0;  // bytes
  uint8_t volume = 0;       // as stored, 0..64 in a sound module
  int8_t finetune = 0;      // -8..7
};

struct ModuleLayout {
  std::string title;
  std::string signature;  // "M.K." etc.; empty for the 15-sample layout
  int channels = 4;
  bool patternPairs = false;  // FLT8: each order entry names two 4-channel patterns
  int sampleCount = 31;
  uint32_t headerBytes = 1084;
  int songLength = 0;
  int restart = 0;
  uint8_t orders[128] = {};
  int patternCount = 0;  // the highest of all 128 order entries, plus one, as the loader counts
  std::vector<SampleHeader> samples;
};

// Reads the layout of bytes that JudgeModule found a module of: signature
// is the one it found, or none for the 15-sample layout.
ModuleLayout ReadLayout(std::span<const uint8_t> bytes, const protracker::Signature* signature,
                        Playing playing = Playing::kShowPlayer);

// One pattern cell as the player decodes it: channel c of row r of the
// pattern an order entry names; an empty cell past the bytes' end.
protracker::Cell CellAt(std::span<const uint8_t> bytes, const ModuleLayout& layout, int pattern, int row, int channel);

}  // namespace module_info
