// What the header of a ProTracker module says, read from bytes in memory the
// way the player's loader reads them: the layout a signature at 1080 picks
// (31 samples, else 15), the song fields and every sample's header.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace module_info {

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
  int sampleCount = 31;
  uint32_t headerBytes = 1084;
  int songLength = 0;
  int restart = 0;
  uint8_t orders[128] = {};
  int patternCount = 0;  // the highest of all 128 order entries, plus one, as the loader counts
  std::vector<SampleHeader> samples;

  uint32_t PatternBytes() const { return uint32_t(patternCount) * 64u * uint32_t(channels) * 4u; }
  // Sample bytes the loader reads from the file: it passes over samples of
  // two words or fewer.
  uint64_t SampleBytesRead() const;
};

// The signatures the player knows, with their channel counts.
int ChannelsOfSignature(std::span<const uint8_t, 4> signature);

// Reads the layout; the bytes must hold its header (headerBytes).
ModuleLayout ReadLayout(std::span<const uint8_t> bytes, bool has31Samples);

// One pattern cell as the player decodes it.
struct Cell {
  uint16_t sample, period;
  uint8_t effect, param;
};
Cell CellAt(std::span<const uint8_t> bytes, const ModuleLayout& layout, int pattern, int row, int channel);

}  // namespace module_info
