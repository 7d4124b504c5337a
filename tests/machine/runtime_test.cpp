// How programs end: normally, by a fatal error, by Ctrl-C or by a quit, with
// their exit procedures; and the runtime heap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "platform/hw/vga.h"
#include "platform/platform.h"

namespace vga = platform::vga;

namespace {

using machine::Machine;
using machine::Pc;
using machine::MachineConfig;
using machine::StopReason;

struct Captured {
  std::string text;
  machine::ProgramResult result;
};

template <typename F>
Captured RunCapturing(MachineConfig config, F program) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  Captured c;
  {
    Pc m(config);
    m.DosServices().SetConsoleEcho(out);
    c.result = m.Run(platform::AsProgram(program));
  }
  std::fclose(out);
  c.text.assign(text, size);
  std::free(text);
  return c;
}

int exitProcRuns;
platform::ExitProc previousExitProc;
// Puts back the procedure it replaced, as a chained exit procedure does. Each test must therefore
// store what SetExitProc returned in previousExitProc before its program ends.
void CountingExitProc() {
  ++exitProcRuns;
  platform::SetExitProc(previousExitProc);
}

TEST(ProgramEnd, RunErrorReportsAndExitsWithItsNumberAfterTheExitProcedures) {
  exitProcRuns = 0;
  Captured c = RunCapturing(MachineConfig{}, [] {
    previousExitProc = platform::SetExitProc(CountingExitProc);
    platform::ConsoleWriteLine("hello");
    // The arguments are the error number, segment and offset; the report pads the number to three
    // digits and gives the address in hexadecimal.
    platform::RunError(2, 0x0003, 0x0041);
  });
  EXPECT_EQ(c.result.exitCode, 2);
  EXPECT_EQ(c.result.reason, StopReason::kExited);
  EXPECT_EQ(c.text, "hello\nRuntime error 002 at 0003:0041.\n");
  EXPECT_EQ(exitProcRuns, 1);
}

TEST(ProgramEnd, ReturningFromTheProgramIsExitCodeZero) {
  exitProcRuns = 0;
  Captured c = RunCapturing(MachineConfig{}, [] { previousExitProc = platform::SetExitProc(CountingExitProc); });
  EXPECT_EQ(c.result.exitCode, 0);
  EXPECT_EQ(exitProcRuns, 1);
}

TEST(ProgramEnd, CtrlCActsOnlyAtADosServiceWithExitCode255AndNoReport) {
  exitProcRuns = 0;
  bool reachedDos = false;
  Captured c = RunCapturing(MachineConfig{}, [&] {
    previousExitProc = platform::SetExitProc(CountingExitProc);
    machine::CurrentMachine().PressCtrlC();
    platform::In8(vga::kInputStatusPort);  // port access: no DOS service, nothing happens
    platform::Out8(0x80, 1);
    reachedDos = true;
    platform::DosGetPsp();
    ADD_FAILURE() << "the program went on past Ctrl-C";
  });
  EXPECT_TRUE(reachedDos);
  EXPECT_EQ(c.result.exitCode, 255);
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(exitProcRuns, 1);
}

TEST(ProgramEnd, QuitEndsAtTheNextPlatformCall) {
  exitProcRuns = 0;
  Captured c = RunCapturing(MachineConfig{}, [] {
    previousExitProc = platform::SetExitProc(CountingExitProc);
    machine::CurrentMachine().RequestQuit();
    platform::In8(vga::kInputStatusPort);
    ADD_FAILURE() << "the program went on past the quit";
  });
  EXPECT_EQ(c.result.exitCode, 255);
  EXPECT_EQ(c.result.reason, StopReason::kQuit);
  EXPECT_EQ(exitProcRuns, 1);
}

TEST(ProgramEnd, HeadlessTimeLimitEndsAnEndlessWaitAfterTheExitProcedures) {
  exitProcRuns = 0;
  MachineConfig config;
  config.timeLimit = machine::FromMilliseconds(50);
  Captured c = RunCapturing(config, [] {
    previousExitProc = platform::SetExitProc(CountingExitProc);
    for (;;) platform::In8(vga::kInputStatusPort);
  });
  EXPECT_EQ(c.result.reason, StopReason::kTimeLimit);
  EXPECT_EQ(c.result.exitCode, 124);
  EXPECT_EQ(exitProcRuns, 1);
}

// Ctrl-C, a quit and the time limit reach the program only through vector
// 23h, as DOS hands on a Ctrl-C: a handler of the program's own that
// returns lets it go on. Once a quit or the time limit has had its grace,
// the machine stops the program where it is, running nothing of it.
int breaks;
void IgnoringBreakHandler() { ++breaks; }

TEST(ProgramEnd, TheProgramsOwnCtrlCHandlerDecides) {
  struct Case {
    const char* what;
    void (*ask)(Machine&);
    MachineConfig config;
    StopReason reason;
    int exitCode;
  };
  MachineConfig limited;
  limited.timeLimit = machine::FromMilliseconds(10);
  for (const Case& c : {
           Case{"Ctrl-C", [](Machine& m) { m.PressCtrlC(); }, {}, StopReason::kExited, 7},
           Case{"quit", [](Machine& m) { m.RequestQuit(); }, {}, StopReason::kQuit, 255},
           Case{"time limit", [](Machine&) {}, limited, StopReason::kTimeLimit, 124},
       }) {
    SCOPED_TRACE(c.what);
    exitProcRuns = 0;
    breaks = 0;
    machine::Clocks asked = 0;
    Pc m(c.config);
    machine::ProgramResult result = m.Run(platform::AsProgram([&] {
      previousExitProc = platform::SetExitProc(CountingExitProc);
      platform::SetInterruptVector(0x23, platform::HandlerAddress(IgnoringBreakHandler));
      c.ask(m);
      asked = m.Now();
      for (int i = 0; i < 1000; ++i) platform::DosGetPsp();
      EXPECT_EQ(breaks, 1);
      if (c.reason == StopReason::kExited) platform::Halt(7);
      for (;;) platform::In8(0x80);
    }));
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(exitProcRuns, c.reason == StopReason::kExited ? 1 : 0);
    if (c.reason == StopReason::kQuit) {
      // Handed on at the DOS call after the request, stopped at the first call at its grace's end.
      EXPECT_EQ(m.Now(), asked + m.Config().dosCallCost + Machine::kStopGrace);
    }
  }
}

// Before a program puts a handler of its own on vector 23h, DOS's own ends it.
TEST(ProgramEnd, WithoutAHandlerOfItsOwnCtrlCEndsTheProgramThroughDos) {
  Pc m{MachineConfig{}};
  machine::ProgramResult result = m.Run([&] {
    EXPECT_EQ(platform::GetInterruptVector(0x23).segment, machine::Dos::kKernelSegment);
    m.PressCtrlC();
    platform::DosGetPsp();
    ADD_FAILURE() << "the program went on past Ctrl-C";
  });
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.reason, StopReason::kQuit);
}

// A quit that comes while a fatal error's exit procedures run leaves the
// ending as it was: the report follows, with the error's exit code.
TEST(ProgramEnd, AQuitDuringAFatalErrorKeepsItsReport) {
  exitProcRuns = 0;
  Captured c = RunCapturing(MachineConfig{}, [] {
    previousExitProc = platform::SetExitProc([] {
      machine::CurrentMachine().RequestQuit();
      platform::In8(0x80);
      CountingExitProc();
    });
    platform::RunError(3, 0x0002, 0x0010);
  });
  EXPECT_EQ(c.result.exitCode, 3);
  EXPECT_EQ(c.result.reason, StopReason::kExited);
  EXPECT_EQ(c.text, "Runtime error 003 at 0002:0010.\n");
  EXPECT_EQ(exitProcRuns, 1);
}

// Between timer edges a call passes without the machine's checks: the limit
// must still stop the very call that reaches it, not the next slow one.
TEST(ProgramEnd, TimeLimitStopsTheCallThatReachesIt) {
  MachineConfig config;
  config.timeLimit = 1000;  // clocks, well before the BIOS timer's first edge at 65,536
  Pc m(config);
  machine::ProgramResult result = m.Run([] {
    for (;;) platform::In8(0x80);
  });
  EXPECT_EQ(result.reason, StopReason::kTimeLimit);
  EXPECT_EQ(m.Now(), 1000u);
}

TEST(ProgramEnd, JumpIntoNowhereIsAMachineFault) {
  Captured c = RunCapturing(MachineConfig{}, [] { platform::ChainInterrupt(platform::MakeFar(0x1234, 0x5678)); });
  EXPECT_EQ(c.result.reason, StopReason::kFault);
  // The fault text must name the address that was jumped to, as segment:offset in hexadecimal.
  EXPECT_NE(c.result.fault.find("1234:5678"), std::string::npos);
}

// A place is a linear address, however a far pointer names it; a jump runs
// the handler registered there last, whatever was jumped to before it (two
// places whose paragraphs lie 16 apart among them).
std::string jumpsRan;
void PlainHandler() { jumpsRan += 'p'; }

TEST(Jumps, EachPlaceRunsTheHandlerRegisteredThereLast) {
  jumpsRan.clear();
  Pc m{MachineConfig{}};
  m.RegisterHandler([] { jumpsRan += 'a'; }, 0x3000, 0x0000);
  m.RegisterHandler([] { jumpsRan += 'b'; }, 0x3010, 0x0000);
  m.RegisterHandler([] { jumpsRan += 'c'; }, 0x3001, 0x0000);
  m.RegisterHandler(PlainHandler, 0x3020, 0x0000);
  machine::ProgramResult result = m.Run([&] {
    using platform::MakeFar;
    for (platform::FarPtr at : {MakeFar(0x3000, 0), MakeFar(0x3010, 0), MakeFar(0x3000, 0x0100), MakeFar(0x3001, 0),
                                MakeFar(0x3000, 0), MakeFar(0x3020, 0)})
      platform::ChainInterrupt(at);
    m.RegisterHandler([] { jumpsRan += 'B'; }, 0x3000, 0x0100);  // the place of 0x3010:0000
    m.RegisterHandler([] { jumpsRan += 'q'; }, 0x3020, 0x0000);  // a plain function replaced
    for (platform::FarPtr at : {MakeFar(0x3010, 0), MakeFar(0x3000, 0), MakeFar(0x3020, 0), MakeFar(0x3001, 0)})
      platform::ChainInterrupt(at);
  });
  EXPECT_EQ(result.reason, StopReason::kExited);
  EXPECT_EQ(jumpsRan, "abbcapBaqc");
}

// A Ctrl-C handler that meets Ctrl-C again at each of its DOS calls nests
// without end: the machine stops the program with a fault rather than
// running out of stack.
int breakDepth;
void EndlesslyNestingBreakHandler() {
  ++breakDepth;
  machine::CurrentMachine().PressCtrlC();
  platform::DosGetPsp();
}

TEST(ProgramEnd, HandlersNestedWithoutEndAreAMachineFault) {
  breakDepth = 0;
  Captured c = RunCapturing(MachineConfig{}, [] {
    platform::SetInterruptVector(0x23, platform::HandlerAddress(EndlesslyNestingBreakHandler));
    machine::CurrentMachine().PressCtrlC();
    platform::DosGetPsp();
  });
  EXPECT_EQ(c.result.reason, StopReason::kFault);
  EXPECT_EQ(c.result.fault, "handlers nested too deep");
  EXPECT_GT(breakDepth, 32) << "deeper than the timer's interrupts may nest";
}

// Sizes round up to multiples of 8: 10 bytes take 16 and 1 byte takes 8, so 24 are gone and 65,496
// remain. One byte more than that is refused and must take nothing, since the next request, for
// exactly the rest, has to succeed and leave the heap empty.
TEST(Heap, HandsOutEightByteUnitsUpTo65520Bytes) {
  Captured c = RunCapturing(MachineConfig{}, [] {
    platform::FarPtr a = platform::HeapGetMem(10);
    platform::FarPtr b = platform::HeapGetMem(1);
    ASSERT_FALSE(platform::IsNull(a));
    EXPECT_LT(a.offset, 16);
    EXPECT_EQ(platform::Linear(b) - platform::Linear(a), 16u);
    EXPECT_TRUE(platform::IsNull(platform::HeapGetMem(65520 - 24 + 1)));
    EXPECT_FALSE(platform::IsNull(platform::HeapGetMem(65520 - 24)));
    EXPECT_TRUE(platform::IsNull(platform::HeapGetMem(1)));
  });
  EXPECT_EQ(c.result.exitCode, 0);
}

}  // namespace
