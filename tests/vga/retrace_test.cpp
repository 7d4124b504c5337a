// Retrace timing, alone and as a program polling port 0x3DA sees it.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/retrace_timing.h"
#include "machine/vga/vga.h"
#include "platform/hw/vga.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace vga = platform::vga;

namespace machine {
namespace {

using T = RetraceTiming;

// Clocks at which the beam reaches a dot position, as a real number.
long double ClockOfDot(long double dot) { return dot * kPitHz / T::kDotHz; }

TEST(RetraceTiming, RetraceStartsKeepTheExactFrameRateWithoutDrift) {
  // Up to 1e11 retraces (45 years), where the products no longer fit 64 bits.
  for (uint64_t n : {0ull, 1ull, 2ull, 69ull, 70086ull, 1000000ull, 1000000000ull, 100000000000ull}) {
    SCOPED_TRACE(n);
    long double exact = ClockOfDot((long double)(n) * 359200 + 412 * 800);
    Clocks start = T::RetraceStart(n);
    EXPECT_GE((long double)start, exact);
    EXPECT_LT((long double)start, exact + 1);
    // Bit 3 rises exactly there.
    EXPECT_EQ(T::StatusAt(start) & vga::kVerticalRetrace, vga::kVerticalRetrace);
    EXPECT_EQ(T::StatusAt(start - 1) & vga::kVerticalRetrace, 0);
    EXPECT_EQ(T::RetracesStartedBy(start), n + 1);
    EXPECT_EQ(T::RetracesStartedBy(start - 1), n);
  }
  // 70.086 Hz: one emulated hour holds 252,310 retraces.
  EXPECT_EQ(T::RetracesStartedBy(3600 * kPitHz), 252310u);
}

TEST(RetraceTiming, StatusWalksThroughBlankingAndTwoLinesOfRetraceEachFrame) {
  struct Edge {
    uint8_t status;
    long double line;  // in frame 0, or 449 for the next frame's start
  };
  const Edge edges[] = {{0x01, 400}, {0x09, 412}, {0x01, 414}, {0x00, 449}, {0x01, 449 + 400}};
  Clocks t = 0;
  EXPECT_EQ(T::StatusAt(t), 0);
  for (const Edge& e : edges) {
    SCOPED_TRACE(double(e.line));
    Clocks next = T::NextStatusChange(t);
    EXPECT_EQ(T::StatusAt(next), e.status);
    EXPECT_EQ(T::StatusAt(next - 1), T::StatusAt(t));
    EXPECT_LT(std::fabs((long double)next - ClockOfDot(e.line * 800)), 1.0L);
    t = next;
  }
}

struct VgaMachine {
  Pc machine{MachineConfig{}};
  Vga vga{machine};
};

TEST(RetracePoll, ReturnsAtTheStartOfTheNextRetraceAndNeverInsideARunningOne) {
  VgaMachine m;
  Clocks returnedAt[3] = {};
  uint64_t readsForFirst = 0;
  m.machine.Run([&] {
    uint64_t before = m.machine.ForegroundCalls();
    platform::WaitRetrace();
    readsForFirst = m.machine.ForegroundCalls() - before;
    returnedAt[0] = m.machine.Now();
    // Called a few clocks into the retrace: waits for the following one.
    platform::In8(vga::kDacWriteIndexPort);
    platform::In8(vga::kDacWriteIndexPort);
    platform::WaitRetrace();
    returnedAt[1] = m.machine.Now();
    m.machine.WaitUntil(T::RetraceStart(5) + 40);  // in the middle of retrace 5
    platform::WaitRetrace();
    returnedAt[2] = m.machine.Now();
  });
  EXPECT_EQ(returnedAt[0], T::RetraceStart(0));
  EXPECT_EQ(returnedAt[1], T::RetraceStart(1));
  EXPECT_EQ(returnedAt[2], T::RetraceStart(6));
  // A handful of reads, not one per clock: the poll is fast-forwarded.
  EXPECT_LE(readsForFirst, 6u);
}

TEST(RetracePoll, TimerInterruptsAreTakenWhileAPollWaits) {
  VgaMachine m;
  uint32_t ticksBefore = 0, ticksAfter = 0;
  m.machine.Run([&] {
    ticksBefore = m.machine.BiosServices().TickCount();
    for (int i = 0; i < 140; ++i) platform::WaitRetrace();  // two seconds
    ticksAfter = m.machine.BiosServices().TickCount();
  });
  // The BIOS clock runs at 18.2 Hz: about 36 ticks in two seconds.
  EXPECT_GE(ticksAfter - ticksBefore, 35u);
  EXPECT_LE(ticksAfter - ticksBefore, 37u);
}

TEST(RetracePoll, InOneMillisecondSpansEveryWaitStillSeesTheShortRetrace) {
  VgaMachine m;
  uint64_t first = 0, last = 0;
  m.machine.Start([&] {
    platform::WaitRetrace();
    first = T::RetracesStartedBy(m.machine.Now());
    for (int i = 0; i < 20; ++i) platform::WaitRetrace();
    last = T::RetracesStartedBy(m.machine.Now());
  });
  // Real time hands out spans of about a millisecond and a retrace lasts
  // 64 us: a poll whose wait is cut short at a span's end must still find it.
  while (m.machine.RunFor(kPitHz / 1000)) {
  }
  EXPECT_EQ(last - first, 20u);
}

}  // namespace
}  // namespace machine
