// The count both of a voice's moving parts keep: the wave position and the
// volume ramp. Each moves by a fixed step a frame, up or down, between two
// bounds, and at a bound stops, loops or turns back as its control register
// (voice control, volume control) says. They differ in what becomes of the
// part of a step that passes the bound: the wave carries it into the loop,
// the ramp snaps to the bound.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "machine/gf1/registers.h"

namespace machine::gf1 {

enum class Overshoot { kCarried, kSnapped };

struct CounterBounds {
  uint32_t lowReached;  // a count going down has reached its bound once at or below this
  uint32_t low;         // where it then stands
  uint32_t high;        // a count going up has reached, and stands at, this
};

// Frames until a count moving by `step` a frame reaches its bound, at least
// one (a count already there reaches it in its next frame), and at most
// `limit` (a step of 0 never gets there). A bound beyond the limit costs no
// division: a mixer's run is a few hundred frames at most.
inline uint32_t FramesToBound(uint32_t count, uint32_t step, uint8_t control, const CounterBounds& b,
                              uint32_t limit = std::numeric_limits<uint32_t>::max()) {
  const bool down = control & kDecreasing;
  if (down ? count <= b.lowReached : count >= b.high) return 1;
  if (step == 0) return limit;
  const uint64_t distance = down ? count - b.lowReached : b.high - count;
  if (distance > uint64_t(step) * (limit - 1)) return limit;
  return uint32_t((distance + step - 1) / step);
}

// Moves the count on by `frames` steps, at most up to its bound (where
// FramesToBound ends a run), and tells whether it got there. At the bound
// without the loop bit the count stands there and the stopped bit is set;
// with it the count goes on from the other bound, or back from this one
// when bidirectional, carrying the overshoot or not as the policy says.
inline bool AdvanceCount(uint32_t& count, uint8_t& control, uint32_t step, uint32_t frames, const CounterBounds& b,
                         Overshoot policy) {
  const int64_t moved = int64_t(step) * frames;
  const bool down = control & kDecreasing;
  const int64_t next = down ? int64_t(count) - moved : int64_t(count) + moved;
  if (down ? next > int64_t(b.lowReached) : next < int64_t(b.high)) {
    count = uint32_t(next);
    return false;
  }
  const uint32_t length = b.high > b.low ? b.high - b.low : 0;
  const uint64_t past = uint64_t(down ? int64_t(b.lowReached) - next : next - int64_t(b.high));
  const uint32_t carried = policy == Overshoot::kCarried && length ? uint32_t(past % length) : 0;
  const uint32_t bound = down ? b.low : b.high;
  const uint32_t other = down ? b.high : b.low;
  if (!(control & kLoop)) {
    count = bound;
    control |= kStopped;
  } else if (control & kBidirectional) {
    // A carried count turns back from the low bound where the loop is empty
    // or inverted, so that it never stands beyond it.
    const bool empty = policy == Overshoot::kCarried && length == 0;
    count = down ? bound + carried : empty ? b.low : bound - carried;
    control ^= kDecreasing;
  } else {
    count = down ? other - carried : other + carried;
  }
  return true;
}

}  // namespace machine::gf1
