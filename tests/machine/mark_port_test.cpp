// The mark channel: the program's TraceMark writes reach the machine's
// listener as whole marks, each stamped with the time of its last write, also
// when a timer interrupt's mark falls between the foreground's writes.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "platform/hw/pc.h"
#include "platform/mark_port.h"
#include "platform/platform.h"

namespace pc = platform::pc;

namespace {

using machine::Clocks;
using machine::Pc;
using Mark = std::tuple<uint16_t, uint16_t, uint16_t>;

// The two vectors run in step: marks[i] and times[i] come from the same call of the listener.
struct Heard {
  std::vector<Mark> marks;
  std::vector<Clocks> times;
};

// Runs the program to its end on a machine of its own and returns what the listener heard. The
// listener writes through a reference to heard, so heard is declared before the machine and
// outlives it.
template <typename F>
Heard Listen(F program) {
  Heard heard;
  Pc m{machine::MachineConfig{}};
  m.SetMarkListener([&](Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    heard.marks.emplace_back(what, a, b);
    heard.times.push_back(now);
  });
  m.Run(program);
  return heard;
}

TEST(MarkPort, AMarkArrivesWholeAtItsLastWrite) {
  Clocks last = 0;
  Heard heard = Listen([&] {
    platform::TraceMark(7, 0x1234, 0xFFFF);
    // Read straight after the last write, before another platform call can move the clock, so it
    // is the time the mark must carry.
    last = machine::CurrentMachine().Now();
  });
  ASSERT_EQ(heard.marks.size(), 1u);
  EXPECT_EQ(heard.marks[0], Mark(7, 0x1234, 0xFFFF));
  EXPECT_EQ(heard.times[0], last);
}

// Write sequences as a program with an interrupt handler can make them.
TEST(MarkPort, PairsEachValueWithTheNewestMarkBegun) {
  using platform::kMarkBeginPort;
  using platform::kMarkValuePort;
  struct Write {
    uint16_t port, value;
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    // In the order the marks are finished, not begun. In the third case 1 gets its 10, then 2
    // begins and takes 20 and 21; with 2 complete, 11 goes back to 1, so 2 is heard first.
    std::vector<Mark> heard;
  };
  for (const Case& c : {
           Case{"two marks in turn",
                {{kMarkBeginPort, 1}, {kMarkValuePort, 10}, {kMarkValuePort, 11},
                 {kMarkBeginPort, 2}, {kMarkValuePort, 20}, {kMarkValuePort, 21}},
                {{1, 10, 11}, {2, 20, 21}}},
           Case{"one begun between the code and the values of another",
                {{kMarkBeginPort, 1}, {kMarkBeginPort, 2}, {kMarkValuePort, 20}, {kMarkValuePort, 21},
                 {kMarkValuePort, 10}, {kMarkValuePort, 11}},
                {{2, 20, 21}, {1, 10, 11}}},
           Case{"one begun between the two values of another",
                {{kMarkBeginPort, 1}, {kMarkValuePort, 10}, {kMarkBeginPort, 2}, {kMarkValuePort, 20},
                 {kMarkValuePort, 21}, {kMarkValuePort, 11}},
                {{2, 20, 21}, {1, 10, 11}}},
           Case{"values with no mark begun, and a mark never finished",
                {{kMarkValuePort, 5}, {kMarkValuePort, 6}, {kMarkBeginPort, 3}, {kMarkValuePort, 30}},
                {}},
       }) {
    SCOPED_TRACE(c.what);
    Heard heard = Listen([&] {
      for (const Write& w : c.writes) platform::Out16(w.port, w.value);
    });
    EXPECT_EQ(heard.marks, c.heard);
  }
}

// The number of marks the handler has made, and also the first value of its next one. The test
// reads it only after the run has ended.
uint16_t handlerMarks;

void MarkingHandler() {
  // The second value is the complement of the first, so a value that strayed in from another mark
  // shows: (2, 0, 0xFFFF), then (2, 1, 0xFFFE). The cast is needed because ~ works on an int and
  // gives -1 for 0.
  platform::TraceMark(2, handlerMarks, uint16_t(~handlerMarks));
  ++handlerMarks;
  // Until the interrupt controller gets this, it holds back further timer interrupts, and the
  // handler would run just once.
  platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
}

// A timer every 14 clocks, a handler of four: the foreground makes ten
// writes in between, so the handler's marks fall before each of its three
// writes in turn.
TEST(MarkPort, MarksOfATimerInterruptBetweenTheForegroundsWritesStayWhole) {
  handlerMarks = 0;
  Heard heard = Listen([] {
    // Interrupts stay off until both the vector and the whole count are set, so no tick finds them
    // half done.
    platform::DisableInterrupts();
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(MarkingHandler));
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);
    // The count goes in as low byte, then high byte: 14, then 0.
    platform::Out8(pc::kPitCounter0Port, 14);
    platform::Out8(pc::kPitCounter0Port, 0);
    platform::EnableInterrupts();
    for (uint16_t i = 0; i < 200; ++i) platform::TraceMark(1, i, uint16_t(i * 3));
    platform::DisableInterrupts();
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);
    // A count of 0 means 65,536 to the timer chip, its slowest rate, in place of the 14 clocks.
    platform::Out8(pc::kPitCounter0Port, 0);
    platform::Out8(pc::kPitCounter0Port, 0);
  });
  // Each source's marks are checked against a count of their own, so the two may interleave in any
  // way, while a lost, doubled or mixed mark fails.
  uint16_t foreground = 0, handler = 0;
  for (const Mark& mark : heard.marks) {
    if (std::get<0>(mark) == 1) {
      EXPECT_EQ(mark, Mark(1, foreground, uint16_t(foreground * 3)));
      ++foreground;
    } else {
      EXPECT_EQ(mark, Mark(2, handler, uint16_t(~handler)));
      ++handler;
    }
  }
  EXPECT_EQ(foreground, 200);
  EXPECT_EQ(handler, handlerMarks);
  // Guards against a run with hardly any interrupts: 600 foreground writes at ten to a tick make
  // about 60 handler marks.
  EXPECT_GT(handler, 40);
  for (size_t i = 1; i < heard.times.size(); ++i) EXPECT_LE(heard.times[i - 1], heard.times[i]) << i;
}

TEST(MarkPort, MarksAreNoWritesToAnAbsentDevice) {
  Pc m{machine::MachineConfig{}};
  m.Run([] { platform::TraceMark(1, 2, 3); });
  // The bus keeps the first write that no device claimed. No listener is set here, so the mark
  // ports must be claimed without one too.
  EXPECT_FALSE(m.Bus().FirstUnclaimedWrite().has_value());
}

}  // namespace
