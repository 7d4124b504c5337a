// The run model that real time and the web page use: the program runs in
// spans of emulated time and yields to the host where each span ends; the
// run it makes is the one it makes in a single span, and a quit or a fatal
// error ends it from any span, back on the host's stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "platform/hw/pc.h"
#include "platform/hw/vga.h"
#include "platform/platform.h"

namespace pc = platform::pc;
namespace vga = platform::vga;

namespace {

using machine::Clocks;
using machine::Machine;
using machine::Pc;

uint16_t ticks;        // written by the handler, read by the program
uint32_t wideCounter;  // read by the program only with interrupts disabled
bool failInHandler;
int exitProcRuns;

void Handler() {
  platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
  platform::StoreShared16(&ticks, uint16_t(platform::LoadShared16(&ticks) + 1));
  ++wideCounter;
  if (failInHandler && wideCounter == 5) platform::RunError(204, 0x0002, 0x0010);
}

void CountExit() { ++exitProcRuns; }

void StartTimer() {
  platform::DisableInterrupts();
  platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(Handler));
  platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);
  platform::Out8(pc::kPitCounter0Port, 0xA9);  // 1193: 1 kHz
  platform::Out8(pc::kPitCounter0Port, 0x04);
  platform::EnableInterrupts();
}

// What the program saw at each of its waits: the clock and the tick count.
using Trace = std::vector<std::pair<Clocks, uint32_t>>;

// Polls the retrace status and waits for time in turn until 60 ticks have passed.
void PollingProgram(Trace& trace) {
  platform::SetExitProc(CountExit);
  StartTimer();
  while (platform::LoadShared16(&ticks) < 60) {
    platform::In8(vga::kInputStatusPort);
    platform::In8(vga::kInputStatusPort);
    {
      Machine& m = machine::CurrentMachine();
      Machine::Call call(m, 0);
      m.WaitUntil(m.Now() + 777);
    }
    platform::DisableInterrupts();
    trace.emplace_back(machine::CurrentMachine().Now(), wideCounter);
    platform::EnableInterrupts();
  }
}

void Reset() {
  ticks = 0;
  wideCounter = 0;
  failInHandler = false;
  exitProcRuns = 0;
}

TEST(RunModel, ASpanEndsWhereItWasAskedToAndTheProgramGoesOnFromThere) {
  Reset();
  Pc m{machine::MachineConfig{}};
  Trace trace;
  m.Start(platform::AsProgram([&] { PollingProgram(trace); }));
  constexpr Clocks kSpan = machine::kPitHz / 1000;
  int spans = 0;
  for (Clocks end = kSpan; m.RunUntil(end); end += kSpan) {
    ++spans;
    // Stopped at its first platform call at or past the end: the waits here
    // take 777 clocks at most, a port access one.
    EXPECT_GE(m.Now(), end);
    EXPECT_LE(m.Now(), end + 1);
    ASSERT_LT(spans, 1000) << "the program never ended";
  }
  EXPECT_FALSE(m.Running());
  EXPECT_EQ(m.Result().exitCode, 0);
  EXPECT_EQ(exitProcRuns, 1);
  EXPECT_GE(wideCounter, 60u);
  EXPECT_GE(spans, 59);  // 60 ms of emulated time in 1 ms spans
  EXPECT_LE(spans, 61);
}

// Port accesses far from any timer edge pass without the machine's checks;
// a span's end among them still stops the very access that reaches it.
TEST(RunModel, ASpanEndsAtTheAccessThatReachesItBetweenTimerEdges) {
  Pc m{machine::MachineConfig{}};  // the BIOS timer: edges 65,536 clocks apart
  m.Start([] {
    for (;;) platform::In8(0x80);  // one clock each
  });
  for (Clocks end : {Clocks(1), Clocks(500), Clocks(501), Clocks(40000), Clocks(65535)}) {
    ASSERT_TRUE(m.RunUntil(end));
    EXPECT_EQ(m.Now(), end);
  }
  m.RequestQuit();
  EXPECT_FALSE(m.RunFor(1));
}

TEST(RunModel, SpansOfAnyLengthGiveTheRunOfASingleSpan) {
  Reset();
  Trace whole;
  Pc once{machine::MachineConfig{}};
  ASSERT_EQ(once.Run(platform::AsProgram([&] { PollingProgram(whole); })).exitCode, 0);
  ASSERT_GT(whole.size(), 50u);

  for (Clocks span : {Clocks(1), Clocks(100), Clocks(1193), Clocks(25000)}) {
    Reset();
    Trace pieces;
    Pc m{machine::MachineConfig{}};
    m.Start(platform::AsProgram([&] { PollingProgram(pieces); }));
    while (m.RunFor(span)) {
    }
    EXPECT_EQ(m.Result().exitCode, 0) << "span " << span;
    EXPECT_EQ(pieces, whole) << "span " << span;
  }
}

TEST(RunModel, AQuitEndsAProgramThatWaitsAcrossSpans) {
  Reset();
  Pc m{machine::MachineConfig{}};
  m.Start(platform::AsProgram([] {
    platform::SetExitProc(CountExit);
    for (;;) {
      Machine& pc = machine::CurrentMachine();
      Machine::Call call(pc, 0);
      pc.WaitUntil(pc.Now() + machine::kPitHz * 3600);  // an hour: only the quit ends it
    }
  }));
  EXPECT_TRUE(m.RunFor(machine::kPitHz / 100));
  EXPECT_TRUE(m.RunFor(machine::kPitHz / 100));
  m.RequestQuit();
  EXPECT_FALSE(m.RunFor(machine::kPitHz / 100));
  EXPECT_EQ(m.Result().exitCode, 255);
  EXPECT_EQ(m.Result().reason, machine::StopReason::kQuit);
  EXPECT_EQ(exitProcRuns, 1);
  EXPECT_LT(m.Now(), machine::kPitHz);
}

void IgnoreBreak() {}

// One that lets its Ctrl-C handler return and goes on waiting is stopped by
// the machine a grace after the quit, inside its wait, its exit procedures
// left alone.
TEST(RunModel, AQuitStopsAProgramThatIgnoresItAfterTheGraceEvenInAWait) {
  Reset();
  Pc m{machine::MachineConfig{}};
  m.Start(platform::AsProgram([] {
    platform::SetExitProc(CountExit);
    platform::SetInterruptVector(0x23, platform::HandlerAddress(IgnoreBreak));
    for (;;) {
      Machine& pc = machine::CurrentMachine();
      Machine::Call call(pc, 0);
      pc.WaitUntil(pc.Now() + machine::kPitHz * 3600);
    }
  }));
  EXPECT_TRUE(m.RunFor(machine::kPitHz / 100));
  m.RequestQuit();
  const Clocks asked = m.Now();
  int spans = 0;
  while (m.RunFor(machine::kPitHz / 100)) ASSERT_LT(++spans, 1000) << "still waiting";
  EXPECT_EQ(m.Result().reason, machine::StopReason::kQuit);
  EXPECT_EQ(m.Result().exitCode, 255);
  EXPECT_EQ(exitProcRuns, 0);
  EXPECT_LE(m.Now(), asked + Machine::kStopGrace + 1);
}

TEST(RunModel, AFatalErrorInAHandlerEndsTheProgramAndTheMachineRunsTheNext) {
  Reset();
  failInHandler = true;
  Pc m{machine::MachineConfig{}};
  Trace trace;
  m.Start(platform::AsProgram([&] { PollingProgram(trace); }));
  while (m.RunFor(machine::kPitHz / 1000)) {
  }
  EXPECT_EQ(m.Result().exitCode, 204);
  EXPECT_EQ(m.Result().reason, machine::StopReason::kExited);
  EXPECT_EQ(exitProcRuns, 1);
  EXPECT_EQ(wideCounter, 5u);
  EXPECT_FALSE(m.InInterrupt());

  // The ended program's stack is gone; the next program starts afresh.
  Reset();
  Trace next;
  machine::ProgramResult result = m.Run(platform::AsProgram([&] { PollingProgram(next); }));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(wideCounter, 60u);
}

}  // namespace
