// The module as the generator builds it, and its ProTracker file form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/effect.h"

namespace modgen {

constexpr int kChannels = 6;  // the "6CHN" layout
constexpr int kRows = 64;
constexpr int kSampleSlots = 31;

struct Sample {
  std::string name;
  std::vector<int8_t> data;  // even length
  int loopStart = 0;         // bytes, even
  int loopLength = 0;        // bytes, even; 0 = plays once
  uint8_t volume = 64;
  double pitch = 0;  // a tone's fundamental in cycles per sample, for the tuning check
};

struct Cell {
  uint8_t note = 0;    // 0 none, else note index + 1
  uint8_t sample = 0;  // 0 none, else 1..31
  player::Effect effect = player::kArpeggio;
  uint8_t param = 0;
  bool HasEffect() const { return effect != player::kArpeggio || param != 0; }
};

struct Pattern {
  std::array<std::array<Cell, kChannels>, kRows> rows{};
};

struct Module {
  std::string title;
  std::vector<uint8_t> orders;
  uint8_t restart = 0;
  std::vector<Pattern> patterns;
  std::vector<Sample> samples;  // sample 1 first, at most 31
};

// The module in the 31-sample ProTracker layout with the "6CHN" signature.
// Throws std::invalid_argument for a module the format cannot hold.
std::vector<uint8_t> EncodeModule(const Module& module);

}  // namespace modgen
