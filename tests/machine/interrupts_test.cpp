// Timer, interrupt controller and processor flag working together, driven
// by programs on the machine as the player drives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "platform/hw/pc.h"
#include "platform/platform.h"

namespace pc = platform::pc;

namespace {

using machine::Clocks;
using machine::Pc;
using machine::MachineConfig;

// Handlers are plain functions that capture nothing, so what they record and obey lives at
// namespace scope, and SetUp resets it before each test.
std::vector<Clocks> handlerTimes;
bool acknowledge = true;

// The clock is read before the port write, so the recorded time is that of entry.
void CountingHandler() {
  handlerTimes.push_back(machine::CurrentMachine().Now());
  if (acknowledge) platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
}

// Lets time pass as a program's busy loop would: reads of an unused port.
void Spin(unsigned reads) {
  for (unsigned i = 0; i < reads; ++i) platform::In8(0x80);
}

// The control byte comes first, then the divisor's low and high bytes: 1193 is 0x04A9, sent as
// 0xA9, then 0x04.
void ProgramPit(uint16_t divisor) {
  platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);
  platform::Out8(pc::kPitCounter0Port, uint8_t(divisor));
  platform::Out8(pc::kPitCounter0Port, uint8_t(divisor >> 8));
}

class InterruptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handlerTimes.clear();
    acknowledge = true;
  }
  MachineConfig config_;
};

TEST_F(InterruptsTest, DivisorOf1193GivesOneIrqEvery1193Clocks) {
  Pc m(config_);
  m.Run([] {
    // Interrupts stay off until both vector and divisor are set, so no tick at the old rate
    // reaches the new handler.
    platform::DisableInterrupts();
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(CountingHandler));
    ProgramPit(1193);
    platform::EnableInterrupts();
    Spin(1193 * 50);
  });
  // Without this floor an empty list would pass the loop below with nothing compared.
  ASSERT_GE(handlerTimes.size(), 40u);
  for (size_t i = 1; i < handlerTimes.size(); ++i) EXPECT_EQ(handlerTimes[i] - handlerTimes[i - 1], 1193u) << i;
}

TEST_F(InterruptsTest, MaskingHoldsTheInterruptUntilUnmasked) {
  Pc m(config_);
  Clocks unmaskedAt = 0;
  m.Run([&] {
    platform::DisableInterrupts();
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(CountingHandler));
    ProgramPit(1193);
    Spin(5000);  // several periods pass with interrupts masked
    EXPECT_TRUE(handlerTimes.empty());
    unmaskedAt = machine::CurrentMachine().Now();
    platform::EnableInterrupts();
    // Four whole periods fit into the 5000 reads (4 × 1193 = 4772), yet the controller keeps a
    // single request per line, so they merge into one call.
    EXPECT_EQ(handlerTimes.size(), 1u);  // the one pending request, at once
  });
  ASSERT_FALSE(handlerTimes.empty());
  EXPECT_EQ(handlerTimes[0], unmaskedAt);
}

TEST_F(InterruptsTest, UnacknowledgedIrqIsNotDeliveredAgain) {
  // Without the end-of-interrupt command the first request stays in service, and the controller
  // holds back later ones on that line for the remaining periods.
  acknowledge = false;
  Pc m(config_);
  m.Run([] {
    platform::DisableInterrupts();
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(CountingHandler));
    ProgramPit(1193);
    platform::EnableInterrupts();
    Spin(1193 * 10);
  });
  EXPECT_EQ(handlerTimes.size(), 1u);
}

uint16_t chainCountdown;
platform::FarPtr biosHandler;

void ChainingHandler() {
  platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
  platform::EnableInterrupts();
  // From 55, the first 54 calls leave 54 down to 1; the 55th reaches zero and chains.
  if (--chainCountdown == 0) {
    // Reloaded before chaining because interrupts are already on: a nested entry would otherwise
    // take the 16-bit counter from 0 to 65535.
    chainCountdown = 55;
    platform::ChainInterrupt(biosHandler);
  }
}

TEST_F(InterruptsTest, ChainingEvery55thInterruptAdvancesTheBiosTick) {
  Pc m(config_);
  uint32_t before = 0, after = 0;
  m.Run([&] {
    // This local does not hide the namespace in pc::kTimerVector, since lookup before :: ignores
    // variables.
    machine::Machine& pc = machine::CurrentMachine();
    platform::DisableInterrupts();
    chainCountdown = 55;
    // Has to be read before the next line replaces the vector, or the handler would chain to
    // itself.
    biosHandler = platform::GetInterruptVector(pc::kTimerVector);
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(ChainingHandler));
    ProgramPit(1193);
    before = pc.BiosServices().TickCount();
    platform::EnableInterrupts();
    // The extra 600 reads are about half a period, enough to pass the 220th interrupt but not
    // reach the 221st.
    Spin(1193 * 55 * 4 + 600);  // 4 × 55 interrupts and a little
    after = pc.BiosServices().TickCount();
  });
  EXPECT_EQ(after - before, 4u);
}

TEST_F(InterruptsTest, BiosHandlerRunsAtThePowerOnRate) {
  Pc m(config_);
  uint32_t ticks = 0;
  m.Run([&] {
    // Nothing sets a divisor or vector here, so the machine's initial state is under test: a tick
    // every 65536 clocks, with 10 reads to spare after the third.
    Spin(65536 * 3 + 10);
    ticks = machine::CurrentMachine().BiosServices().TickCount();
  });
  EXPECT_EQ(ticks, 3u);
}

TEST_F(InterruptsTest, HandlerThatReenablesInterruptsIsEnteredAgainWhenItOverrunsItsPeriod) {
  static int depth, deepest;
  depth = deepest = 0;
  struct Slow {
    static void Handler() {
      platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
      platform::EnableInterrupts();
      ++depth;
      deepest = std::max(deepest, depth);
      // Only the outermost call lingers. The tick that arrives during its 1500 reads enters at
      // depth 2 and returns at once, so the nesting stops there.
      if (depth == 1) Spin(1500);  // longer than one period: the next one nests
      --depth;
    }
  };
  Pc m(config_);
  m.Run([] {
    platform::DisableInterrupts();
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(Slow::Handler));
    ProgramPit(1193);
    platform::EnableInterrupts();
    Spin(3000);
  });
  EXPECT_EQ(deepest, 2);
}

// Runs a fresh machine with its bus trace going to memory. The trace is detached and the machine
// destroyed before the stream closes, so neither can write to it afterwards.
std::string TraceOfRun() {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* trace = open_memstream(&text, &size);
  {
    MachineConfig config;
    Pc m(config);
    m.Bus().SetTrace(trace);
    m.Run([] {
      platform::DisableInterrupts();
      platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(CountingHandler));
      ProgramPit(1193);
      platform::EnableInterrupts();
      Spin(4000);
    });
    m.Bus().SetTrace(nullptr);
  }
  // The buffer and its size are final only after the close; the buffer then belongs to this
  // function, which copies and frees it.
  std::fclose(trace);
  std::string result(text, size);
  std::free(text);
  return result;
}

TEST_F(InterruptsTest, TwoHeadlessRunsGiveTheSameTrace) {
  std::string first = TraceOfRun();
  handlerTimes.clear();
  std::string second = TraceOfRun();
  // Two empty traces would also be equal, so the length is checked first.
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, second);
  // Lines read "<µs> <kind> 0x<port> 0x<value>[ # note]".
  EXPECT_NE(first.find(" out8 0x43 0x36 # pit mode\n"), std::string::npos);
  EXPECT_NE(first.find(" out8 0x20 0x20 # pic command\n"), std::string::npos);
}

}  // namespace
