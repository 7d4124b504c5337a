// How programs end: normally, by a fatal error, by Ctrl-C or by a quit, with
// their exit procedures; and the runtime heap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine/core/machine.h"
#include "platform/platform.h"

namespace {

using machine::Machine;
using machine::MachineConfig;
using machine::StopReason;

struct Captured {
  std::string text;
  machine::ProgramResult result;
};

// Runs a program on a fresh machine and returns its result with all it wrote to the console. The
// inner scope destroys the machine before the stream it echoes to is closed, and the text is read
// only after closing, when pointer and size are final.
template <typename F>
Captured RunCapturing(MachineConfig config, F program) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  Captured c;
  {
    Machine m(config);
    m.DosServices().SetConsoleEcho(out);
    c.result = m.Run(program);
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
    // The key press only leaves a request behind. The port accesses below must pass it by, and
    // reachedDos proves that they did, so the end can only come from DosGetPsp.
    machine::CurrentMachine().PressCtrlC();
    platform::In8(0x3DA);  // port access: no DOS service, nothing happens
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
    // Unlike Ctrl-C, a quit needs no DOS service: a port read is enough to end the program.
    platform::In8(0x3DA);
    ADD_FAILURE() << "the program went on past the quit";
  });
  EXPECT_EQ(c.result.exitCode, 255);
  // Ctrl-C gives exit code 255 as well, so the reason is checked too.
  EXPECT_EQ(c.result.reason, StopReason::kQuit);
  EXPECT_EQ(exitProcRuns, 1);
}

TEST(ProgramEnd, HeadlessTimeLimitEndsAnEndlessWait) {
  MachineConfig config;
  config.timeLimit = machine::FromMilliseconds(50);
  Captured c = RunCapturing(config, [] {
    for (;;) platform::In8(0x3DA);
  });
  EXPECT_EQ(c.result.reason, StopReason::kTimeLimit);
  // A run cut short by the limit must not look like a normal end, which is exit code 0.
  EXPECT_NE(c.result.exitCode, 0);
}

// Between timer edges a call passes without the machine's checks: the limit
// must still stop the very call that reaches it, not the next slow one.
TEST(ProgramEnd, TimeLimitStopsTheCallThatReachesIt) {
  MachineConfig config;
  config.timeLimit = 1000;  // clocks, well before the BIOS timer's first edge at 65,536
  Machine m(config);
  machine::ProgramResult result = m.Run([] {
    for (;;) platform::In8(0x80);
  });
  EXPECT_EQ(result.reason, StopReason::kTimeLimit);
  // Each read takes one clock, so the thousandth lands exactly on the limit; a stop one call late
  // would show 1001.
  EXPECT_EQ(m.Now(), 1000u);
}

TEST(ProgramEnd, JumpIntoNowhereIsAMachineFault) {
  Captured c = RunCapturing(MachineConfig{}, [] { platform::ChainInterrupt(platform::MakeFar(0x1234, 0x5678)); });
  EXPECT_EQ(c.result.reason, StopReason::kFault);
  // The fault text must name the address that was jumped to, as segment:offset in hexadecimal.
  EXPECT_NE(c.result.fault.find("1234:5678"), std::string::npos);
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
