// The display timing of the 70 Hz modes (0x13 and 3) on the emulated clock:
// a 25.175 MHz dot clock, 800 dots a line, 449 lines a frame (70.086 Hz),
// counted from power-on. Dots and clocks are converted exactly in integers,
// so retrace starts do not drift however long the machine runs.
#pragma once
#include <cstdint>

#include "machine/core/clock.h"

namespace machine {

class RetraceTiming {
 public:
  static constexpr uint64_t kDotHz = 25175000;
  static constexpr uint64_t kDotsPerLine = 800;
  static constexpr uint64_t kLinesPerFrame = 449;
  static constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
  static constexpr uint64_t kVisibleLines = 400;   // display disabled from here to the frame's end
  static constexpr uint64_t kSyncFirstLine = 412;  // vertical retrace: lines 412 and 413
  static constexpr uint64_t kSyncLines = 2;

  // Dots the beam has passed at time t.
  static uint64_t DotsAt(Clocks t);
  // The first clock at which the beam has passed the given number of dots.
  static Clocks FirstClockAtDot(uint64_t dot);

  // The input status's display-disabled and vertical-retrace bits
  // (platform/hw/vga.h) at time t. Bit 0 covers the vertical
  // blanking lines only; horizontal blanking is not modelled.
  static uint8_t StatusAt(Clocks t);
  // The first time after t at which the status differs from StatusAt(t).
  static Clocks NextStatusChange(Clocks t);

  // Start of vertical retrace n, counting the first after power-on as 0.
  static Clocks RetraceStart(uint64_t n);
  // How many retraces have started at or before t.
  static uint64_t RetracesStartedBy(Clocks t);
};

}  // namespace machine
