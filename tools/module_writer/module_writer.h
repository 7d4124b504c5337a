// ProTracker module files written from a plain description: the header as
// it is stored, pattern cells with their effects by name, and the sample
// bytes. The writer adds nothing of its own, so a test can describe a broken
// module as easily as a generator a playable one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/protracker.h"

namespace module_writer {

constexpr int kRows = 64;
constexpr int kOrderEntries = 128;

// A sample slot's header as stored (lengths in words) and the bytes the file
// holds for it: words x 2 of them, or fewer for a file cut short.
struct Sample {
  std::string name;  // up to 22 characters
  uint16_t words = 0;
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint16_t loopStart = 0;
  uint16_t loopLength = 0;
  std::vector<uint8_t> data;
};

struct Cell {
  uint8_t sample = 0;   // 0: none
  uint16_t period = 0;  // 0: no note; 12 bits
  protracker::Effect effect = protracker::kArpeggio;
  uint8_t param = 0;
};

// A pattern's cells, row after row, `channels` to a row. With a signature
// of pattern pairs (FLT8) the file holds pattern n as the two four-channel
// patterns 2n (channels 0 to 3) and 2n + 1 (4 to 7), and the order entries
// name them as stored (2n for pair n).
using Pattern = std::vector<Cell>;

struct Module {
  std::string title;      // up to 20 characters
  std::string signature;  // "M.K.", "6CHN", ...; empty: the 15-sample layout
  std::vector<Sample> samples;  // slot 1 first; slots after them are all zero
  uint8_t songLength = 1;
  uint8_t restart = 0;
  std::array<uint8_t, kOrderEntries> orders{};
  // Pattern n is patterns[n]: empty, or kRows x Channels() cells. The file
  // holds patterns 0 to the highest order entry (pairs: to its pair); those
  // not given are empty.
  std::vector<Pattern> patterns;

  int Channels() const;
  int SampleSlots() const { return signature.empty() ? 15 : 31; }
  int PatternCount() const;
  Pattern& At(int pattern);  // pattern n, made (empty cells) when missing
  Cell& At(int pattern, int row, int channel);
};

// Channels of a signature, as the format has them (M.K. 4, 6CHN 6, FLT8 8,
// ...); 4 for one it does not know.
int ChannelsOf(const std::string& signature);

// The file's bytes. Throws std::invalid_argument for what the layout cannot
// hold: too many samples, a name or signature too long, a pattern of the
// wrong size or beyond the pattern count, a period over 12 bits.
std::vector<uint8_t> Encode(const Module& module);

// A sample as a tracker saves it, from its bytes and a loop in bytes
// (length 0: plays once, stored as the customary loop of one word at the
// start). Throws std::invalid_argument, naming the sample, for an odd or too
// long length, a loop outside the sample or of one word, a volume above 64.
Sample PlayableSample(const std::string& name, const std::vector<int8_t>& data, int loopStart, int loopLength,
                      uint8_t volume);
// Fills the slots after the module's samples as a tracker saves a slot
// without a sample: the one-word loop too.
void FillUnusedSlots(Module& module);

}  // namespace module_writer
