// Tells whether bytes are a module this player plays, before any of them is
// loaded: a signature the player knows at 1080, or a 15-sample header whose
// values are those of a module. What is refused is described in one phrase
// ("not a ProTracker module (an XM module)", "empty file"); a module whose
// sample data the file cuts short plays, with a warning.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frontends/module_info/module_layout.h"

namespace module_info {

struct ModuleCheck {
  std::optional<ModuleLayout> layout;  // set when the player plays these bytes
  std::string refusal;                 // why not, when it does not
  uint64_t missingSampleBytes = 0;     // sample data the file lacks
  std::string warning;                 // says so, empty when nothing lacks
};

// bytes: a whole file.
ModuleCheck CheckModule(std::span<const uint8_t> bytes, Playing playing = Playing::kShowPlayer);
// head: the first bytes of a file of fileSize bytes, at least its header and
// patterns (or all of it), as ReadModuleHead reads them.
ModuleCheck CheckModule(std::span<const uint8_t> head, uint64_t fileSize, Playing playing = Playing::kShowPlayer);

// 1084 as "1,084".
std::string Grouped(uint64_t value);

}  // namespace module_info
