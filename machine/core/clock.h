// Emulated time: one clock drives the whole machine, counted in PIT input
// clocks since power-on.
#pragma once
#include <cstdint>

#include "platform/hw/pc.h"

namespace machine {

using Clocks = uint64_t;

constexpr Clocks kPitHz = platform::pc::kPitInputHz;

// Microseconds since power-on in tenths, for traces and reports.
constexpr uint64_t TenthsOfMicroseconds(Clocks t) { return t * 10000000ull / kPitHz; }
constexpr uint64_t Milliseconds(Clocks t) { return t * 1000ull / kPitHz; }
constexpr Clocks FromMilliseconds(uint64_t ms) { return ms * kPitHz / 1000ull; }

}  // namespace machine
