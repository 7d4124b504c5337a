// What a file that is not a module this player plays looks like, in a few
// words: "an XM module", "text", ...; empty when nothing is recognised.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace module_info {

std::string RecognisedKind(std::span<const uint8_t> bytes);

}  // namespace module_info
