// The effects a module's patterns use that this player does not act on,
// each with the number of cells that use it in the patterns the order list
// plays, and what that changes against ProTracker.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontends/module_info/module_layout.h"

namespace module_info {

struct UnplayedEffect {
  std::string name;         // "E6x pattern loop"
  uint32_t cells = 0;
  std::string consequence;  // "the song is shorter than in ProTracker"
};

std::vector<UnplayedEffect> UnplayedEffects(std::span<const uint8_t> bytes, const ModuleLayout& layout,
                                            Playing playing = Playing::kShowPlayer);

}  // namespace module_info
