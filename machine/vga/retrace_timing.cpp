/*
 * Every answer is computed from the time alone, with no state kept between calls. DotsAt rounds
 * down and FirstClockAtDot rounds up, so the clock returned for a dot is one at which DotsAt has
 * reached it.
 */
#include "machine/vga/retrace_timing.h"

#include <cstdint>
#include <initializer_list>

#include "platform/hw/vga.h"

namespace machine {

namespace {

using platform::vga::kDisplayDisabled;
using platform::vga::kVerticalRetrace;
using Wide = unsigned __int128;

// Offsets within a frame of 359200 dots: sync runs from 329600 up to but not including 331200, and
// blanking starts at 320000.
constexpr uint64_t kSyncStartDot = RetraceTiming::kSyncFirstLine * RetraceTiming::kDotsPerLine;
constexpr uint64_t kSyncEndDot = kSyncStartDot + RetraceTiming::kSyncLines * RetraceTiming::kDotsPerLine;
constexpr uint64_t kBlankStartDot = RetraceTiming::kVisibleLines * RetraceTiming::kDotsPerLine;

}  // namespace

// 64 bits hold the products for the first 170 hours; only later times need 128.
uint64_t RetraceTiming::DotsAt(Clocks t) {
  if (t <= UINT64_MAX / kDotHz) return t * kDotHz / kPitHz;
  return uint64_t(Wide(t) * kDotHz / kPitHz);
}

Clocks RetraceTiming::FirstClockAtDot(uint64_t dot) {
  // Adding kDotHz - 1 rounds the division up; the guard leaves room for that addend as well as the
  // product.
  if (dot <= (UINT64_MAX - kDotHz) / kPitHz) return (dot * kPitHz + kDotHz - 1) / kDotHz;
  return Clocks((Wide(dot) * kPitHz + kDotHz - 1) / kDotHz);
}

uint8_t RetraceTiming::StatusAt(Clocks t) {
  uint64_t inFrame = DotsAt(t) % kDotsPerFrame;
  uint8_t status = 0;
  if (inFrame >= kBlankStartDot) status |= kDisplayDisabled;
  if (inFrame >= kSyncStartDot && inFrame < kSyncEndDot) status |= kVerticalRetrace;
  return status;
}

Clocks RetraceTiming::NextStatusChange(Clocks t) {
  uint64_t dots = DotsAt(t);
  uint64_t frameStart = dots - dots % kDotsPerFrame;
  uint64_t inFrame = dots - frameStart;
  uint64_t next = kDotsPerFrame;  // the next frame's first line
  // The edges must stay in ascending order, since the first one past the beam wins: at dot 330000
  // that is the sync end, 331200.
  for (uint64_t edge : {kBlankStartDot, kSyncStartDot, kSyncEndDot}) {
    if (edge > inFrame) {
      next = edge;
      break;
    }
  }
  return FirstClockAtDot(frameStart + next);
}

Clocks RetraceTiming::RetraceStart(uint64_t n) { return FirstClockAtDot(n * kDotsPerFrame + kSyncStartDot); }

uint64_t RetraceTiming::RetracesStartedBy(Clocks t) {
  uint64_t dots = DotsAt(t);
  // Tested first because the unsigned subtraction would wrap before the first retrace. Dot 329600
  // counts 1, dot 700000 counts 2.
  return dots < kSyncStartDot ? 0 : (dots - kSyncStartDot) / kDotsPerFrame + 1;
}

}  // namespace machine
