// Names of the GF1's registers, for the port trace.
#pragma once

#include <cstdint>

namespace machine::gf1 {

// The register's role ("current volume"), read numbers (0x80 and up) named
// like the register they read; nullptr for a number the card does not use.
const char* RegisterName(uint8_t reg);

}  // namespace machine::gf1
