// A module's description as lines of text: title, format, channels, orders
// and patterns, each sample that holds anything, and the effects this player
// does not act on.
#pragma once
#include <string>
#include <vector>

#include "frontends/module_info/module_layout.h"
#include "frontends/module_info/unplayed_effects.h"

namespace module_info {

// "M.K., 4 channels, 31 samples" or "15 samples (no signature), 4 channels".
std::string FormatName(const ModuleLayout& layout);

// The way of playing is told after the format.
std::vector<std::string> InfoLines(const ModuleLayout& layout, const std::vector<UnplayedEffect>& unplayed,
                                   Playing playing = Playing::kShowPlayer);

}  // namespace module_info
