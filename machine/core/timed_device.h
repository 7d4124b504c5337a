// Devices that ask the machine for time, as a DOSBox event or a MAME device
// timer does: the machine keeps the clock and tells each device when the
// moment it asked for has come, without knowing what the device is.
#pragma once
#include "machine/core/clock.h"

namespace machine {

// A device with moments of its own: the timer's output edges, the VGA's
// retraces. A device whose next moment moves other than by its own OnTime
// (a program reprogramming the timer) tells the machine (Machine::NeedMoved).
class TimedDevice {
 public:
  static constexpr Clocks kNever = ~Clocks(0);
  // Where the device is told of its moment.
  enum class Moment {
    // At the moment itself, wherever the program is, a handler too: the
    // clock stands there, and an interrupt line the device raises is taken
    // by the processor there.
    kExact,
    // At the program's first foreground platform call at or after it, on
    // the program's own stack, before the call acts: a device that takes
    // what the program leaves in memory (the VGA's frames).
    kForeground,
  };
  virtual ~TimedDevice() = default;
  virtual Clocks NextNeed() const = 0;
  virtual void OnTime(Clocks now) = 0;
};

// A device that produces output as time passes (the card's sound): brought up
// to date whenever a span of the program's run ends.
class ClockedDevice {
 public:
  virtual ~ClockedDevice() = default;
  virtual void RunUntil(Clocks now) = 0;
};

}  // namespace machine
