/*
 * Keeps begun marks as a stack: a begin write pushes one, and value writes fill the top one until
 * its second value pops it and reports it.
 */
#include "machine/core/mark_port.h"

#include <algorithm>

#include "platform/mark_port.h"

namespace machine {

void MarkPort::Out16(uint16_t port, uint16_t value, Clocks now) {
  if (port == platform::kMarkBeginPort) {
    if (depth_ == kDepth) {
      // With all 40 slots taken, the newer 39 slide down over the oldest, leaving the push below a
      // free slot.
      std::move(open_.begin() + 1, open_.end(), open_.begin());
      --depth_;
    }
    open_[depth_++] = Partial{value, {0, 0}, 0};
    return;
  }
  if (port != platform::kMarkValuePort || depth_ == 0) return;  // a value with no mark begun
  Partial& mark = open_[depth_ - 1];
  mark.values[mark.count++] = value;
  if (mark.count < 2) return;
  --depth_;
  if (listener_) listener_(now, mark.what, mark.values[0], mark.values[1]);
}

std::string MarkPort::TraceNote(uint16_t port, bool write) const {
  if (!write) return {};
  if (port == platform::kMarkBeginPort) return "mark";
  if (port == platform::kMarkValuePort) return "mark value";
  return {};
}

}  // namespace machine
