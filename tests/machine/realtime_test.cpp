// Real time: an emulation thread follows the host clock and takes the
// interrupts while the program runs on its own thread.
#include <gtest/gtest.h>

#include <thread>

#include "machine/core/machine.h"
#include "platform/platform.h"

namespace {

uint16_t ticks;          // written by the handler, read by the program
uint32_t wideCounter;    // read by the program only with interrupts disabled

void Handler() {
  platform::Out8(0x20, 0x20);
  platform::StoreShared16(&ticks, uint16_t(platform::LoadShared16(&ticks) + 1));
  ++wideCounter;
}

TEST(RealTime, EmulationThreadDeliversTheTimerWhileTheProgramPolls) {
  ticks = 0;
  wideCounter = 0;
  machine::Machine m{machine::MachineConfig{}};
  m.StartRealTime();
  uint32_t seen = 0;
  machine::ProgramResult result = m.Run([&] {
    platform::DisableInterrupts();
    platform::FarPtr old = platform::GetInterruptVector(8);
    platform::SetInterruptVector(8, platform::HandlerAddress(Handler));
    platform::Out8(0x43, 0x36);
    platform::Out8(0x40, 0xA9);
    platform::Out8(0x40, 0x04);
    platform::EnableInterrupts();
    while (platform::LoadShared16(&ticks) < 60) platform::In8(0x3DA);
    platform::DisableInterrupts();
    seen = wideCounter;  // consistent: no handler runs while interrupts are off
    platform::Out8(0x43, 0x36);
    platform::Out8(0x40, 0);
    platform::Out8(0x40, 0);
    platform::SetInterruptVector(8, old);
    platform::EnableInterrupts();
  });
  m.StopRealTime();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(seen, 60u);
  // About 60 ms of emulated time have passed for 60 interrupts of 1193 clocks.
  EXPECT_GE(m.Now(), 60u * 1193u);
}

TEST(RealTime, QuitWakesAProgramWaitingForTime) {
  machine::Machine m{machine::MachineConfig{}};
  m.StartRealTime();
  std::thread quitter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m.RequestQuit();
  });
  machine::ProgramResult result = m.Run([] {
    machine::Machine& pc = machine::CurrentMachine();
    for (;;) {
      machine::Machine::Call call(pc, 0);
      pc.WaitUntil(pc.Now() + machine::kPitHz * 3600);  // an hour: only the quit ends it
    }
  });
  quitter.join();
  m.StopRealTime();
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.reason, machine::StopReason::kQuit);
}

}  // namespace
