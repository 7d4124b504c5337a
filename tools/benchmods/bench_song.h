// Modules for measuring players against each other: dense patterns over
// short chip loops or long recorded-style samples, in 4-, 6- and 8-channel
// ProTracker layouts. Every byte follows from the layout alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace benchmods {

enum class SampleKind { kShortLoops, kLongSamples };

struct BenchLayout {
  std::string name;  // file name, "bench4-short.mod"
  int channels;      // 4, 6 or 8
  SampleKind samples;
};

// The layouts the comparison uses.
std::vector<BenchLayout> BenchLayouts();

// The module's file bytes. Throws std::invalid_argument for a channel count
// the ProTracker layouts cannot name.
std::vector<uint8_t> BuildBenchModule(const BenchLayout& layout);

}  // namespace benchmods
