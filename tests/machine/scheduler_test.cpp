// The machine as a scheduler: devices ask for moments, and are told of them
// exactly or at the program's next foreground call, as they asked.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "machine/core/machine.h"
#include "machine/core/timed_device.h"
#include "platform/ports.h"

namespace {

using machine::Clocks;
using machine::Machine;
using machine::TimedDevice;
using Told = std::vector<std::pair<char, Clocks>>;

// Asks for a moment every period from its first, or once when period is 0.
struct Ticker : TimedDevice {
  Ticker(char name, Clocks first, Clocks period, Told& told) : name(name), next(first), period(period), told(told) {}
  Clocks NextNeed() const override { return next; }
  void OnTime(Clocks now) override {
    told.push_back({name, now});
    next = period ? next + period : kNever;
  }
  char name;
  Clocks next, period;
  Told& told;
};

// A wait of 2,000 clocks in one piece, then one port access: the exact
// devices are told inside the wait at their moments, the earliest first and
// of two at once the one attached first; the foreground one at the access
// after the wait, the first foreground call past its moment.
TEST(Scheduler, ExactMomentsInsideAWaitAndForegroundOnesAtTheNextCall) {
  Machine m{machine::MachineConfig{}};
  Told told;
  Ticker a('a', 300, 300, told), b('b', 500, 500, told), f('f', 700, 0, told);
  m.AddTimedDevice(&a, TimedDevice::Moment::kExact);
  m.AddTimedDevice(&f, TimedDevice::Moment::kForeground);
  m.AddTimedDevice(&b, TimedDevice::Moment::kExact);
  m.Run([&] {
    {
      Machine::Call call(m, 0);
      m.WaitUntil(2000);
    }
    platform::In8(0x80);
  });
  const Told expected = {{'a', 300},  {'b', 500},  {'a', 600},  {'a', 900},  {'b', 1000}, {'a', 1200},
                         {'a', 1500}, {'b', 1500}, {'a', 1800}, {'b', 2000}, {'f', 2001}};
  EXPECT_EQ(told, expected);
}

}  // namespace
