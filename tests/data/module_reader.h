// A reader of ProTracker modules in the 31-sample layout, for checking the
// generated module: it takes the file apart and validates only what it must
// to stay inside the bytes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datacheck {

struct ModuleSample {
  std::string name;
  uint32_t length = 0;  // bytes
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint32_t loopStart = 0;   // bytes
  uint32_t loopLength = 0;  // bytes
  std::vector<int8_t> data;
};

struct ModuleCell {
  uint8_t sample = 0;
  uint16_t period = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Module {
  std::string signature;
  int channels = 0;
  uint8_t songLength = 0;
  uint8_t restart = 0;
  std::array<uint8_t, 128> orders{};
  int patternCount = 0;
  std::array<ModuleSample, 31> samples;
  size_t expectedSize = 0;  // header, patterns and sample data together
  std::vector<ModuleCell> cells;  // pattern, row, channel

  const ModuleCell& Cell(int pattern, int row, int channel) const {
    return cells.at((size_t(pattern) * 64 + row) * channels + channel);
  }
};

// The module, or nothing with the reason in `error`: an unknown signature,
// or a file too short for its patterns and samples.
std::optional<Module> ReadModule(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace datacheck
