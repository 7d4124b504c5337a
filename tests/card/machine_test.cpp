// The card on the virtual PC's bus, driven by a program through the platform's
// port calls: time passes at each access, as on the machine's CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/core/machine.h"
#include "machine/gf1/gf1.h"
#include "platform/platform.h"

namespace {

// The traced port numbers checked below follow from this base: 0x240 + 0x104 is 0x344.
constexpr uint16_t kBase = 0x240;

void Write8(uint8_t reg, uint8_t value) {
  platform::Out8(kBase + 0x103, reg);
  platform::Out8(kBase + 0x105, value);
}
void Write16(uint8_t reg, uint16_t value) {
  platform::Out8(kBase + 0x103, reg);
  platform::Out16(kBase + 0x104, value);
}
uint16_t Read16(uint8_t reg) {
  platform::Out8(kBase + 0x103, reg);
  return platform::In16(kBase + 0x104);
}
void Settle() {
  // The values read are discarded; the accesses matter because each one lets emulated time pass.
  for (int i = 0; i < 6; ++i) platform::In8(kBase);
}
void Spin(unsigned reads) {
  for (unsigned i = 0; i < reads; ++i) platform::In8(kBase + 0x006);
}

TEST(CardOnTheMachine, ProgramPlaysAToneAndRampsItToSilence) {
  machine::Machine m(machine::MachineConfig{});
  machine::Gf1 card(kBase);
  machine::CollectingSink sink;
  card.SetSink(&sink);
  card.AttachTo(m);
  char* traceText = nullptr;
  size_t traceSize = 0;
  // The stream allocates the text buffer itself. Pointer and size are settled by fclose, and the
  // test has to free the buffer.
  std::FILE* trace = open_memstream(&traceText, &traceSize);
  m.Bus().SetTrace(trace);

  uint32_t location = 0;
  machine::Clocks rampAt = 0;
  machine::ProgramResult result = m.Run([&] {
    platform::DisableInterrupts();
    platform::Out8(kBase, 3);
    Write8(0x4C, 0);
    Settle();
    Write8(0x4C, 1);
    Settle();
    Write8(0x0E, 0xCD);
    Write8(0x4C, 3);
    platform::Out8(kBase, 1);
    platform::EnableInterrupts();
    // The extra byte gives interpolation at the loop end the same value as at the loop start.
    for (int i = 0; i <= 64; ++i) {  // a 64-sample sine cycle and the copy of its first byte
      Write16(0x43, uint16_t(0x400 + i));
      Write8(0x44, 0);
      platform::Out8(kBase + 0x107, uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 64)))));
    }
    platform::Out8(kBase + 0x102, 0);
    // An address is split into its bits from 7 up and its low 7 bits shifted left by 9. The start
    // 0x400 gives 8 and 0; the end 0x440 gives 8 and 0x8000.
    Write16(0x02, 0x400 >> 7);
    Write16(0x03, uint16_t(0x400 << 9));
    Write16(0x04, (0x400 + 64) >> 7);
    Write16(0x05, uint16_t((0x400 + 64) << 9));
    Write16(0x0A, 0x400 >> 7);
    Write16(0x0B, uint16_t(0x400 << 9));
    // One sample per frame, so the 64-sample cycle sounds at 44100 / 64, about 689 Hz.
    Write16(0x01, 0x0400);
    Write8(0x06, 63);
    Write16(0x09, 0xDF80);
    Write8(0x0C, 7);
    Write8(0x00, 0x08);
    Spin(100000);
    uint32_t high = Read16(0x8A);
    uint32_t low = Read16(0x8B);
    // Rebuilds the address with its 9 fraction bits, which the checks below shift away.
    location = ((high & 0x1FFF) << 16) | low;
    // The old ramp is stopped before its limits change. The new one falls from the current level
    // 0xDF80 to 0x4E20.
    Write8(0x0D, 3);
    Write16(0x07, 0x4E20);
    Write16(0x08, 0xDF80);
    rampAt = machine::CurrentMachine().Now();
    Write8(0x0D, 0x40);
    // Has to outlast the 44 frames skipped below, or no quiet output would be left to measure.
    Spin(2 * 1193);
  });
  // Renders the frames due since the last port access, so that the count below is complete.
  card.RunUntil(m.Now());
  m.Bus().SetTrace(nullptr);
  std::fclose(trace);
  std::string traced(traceText, traceSize);
  std::free(traceText);

  EXPECT_EQ(result.exitCode, 0);
  // Rounds up because frame 0 is due at time 0: after 1 ms, 44.1 frame periods make 45 frames.
  EXPECT_EQ(card.FramesRendered(), (m.Now() * 44100 + machine::kPitHz - 1) / machine::kPitHz);
  EXPECT_GE(location >> 9, 0x400u);
  EXPECT_LT(location >> 9, 0x400u + 64);

  // Loud before the ramp, down at the silence level 1 ms after it.
  size_t rampFrame = size_t(rampAt * 44100 / machine::kPitHz);
  int loudest = 0;
  // 200 frames span just over three cycles, so the peak of the tone is among them.
  for (size_t i = rampFrame - 200; i < rampFrame; ++i) loudest = std::max(loudest, std::abs(int(sink.Left(i))));
  int after = 0;
  for (size_t i = rampFrame + 44; i < sink.FrameCount(); ++i) after = std::max(after, std::abs(int(sink.Left(i))));
  EXPECT_GT(loudest, 3000);
  // Requires a drop of more than 300 times: a peak of 3001 allows at most 10 afterwards.
  EXPECT_LT(after * 300, loudest);

  EXPECT_NE(traced.find("out16 0x344 0xdf80 # voice 0 reg 0x09 current volume"), std::string::npos);
  EXPECT_NE(traced.find("out8 0x345 0x3 # reg 0x4c reset"), std::string::npos);
}

TEST(CardOnTheMachine, EverySpanEndsWithTheOutputUpToDateWithoutPortAccesses) {
  machine::Machine m(machine::MachineConfig{});
  machine::Gf1 card(kBase);
  machine::CollectingSink sink;
  card.SetSink(&sink);
  card.AttachTo(m);
  m.Start([&] {
    machine::Machine& pc = machine::CurrentMachine();
    machine::Machine::Call call(pc, 0);
    // The program waits 50 ms in one call, longer than the ten 1 ms spans together, so the frames
    // must come from the spans themselves and not from port accesses.
    pc.WaitUntil(pc.Now() + machine::kPitHz / 20);
  });
  // The output a real-time host plays after each span: every frame due by then.
  for (int span = 1; span <= 10; ++span) {
    ASSERT_TRUE(m.RunUntil(span * machine::kPitHz / 1000));
    EXPECT_EQ(card.FramesRendered(), (m.Now() * 44100 + machine::kPitHz - 1) / machine::kPitHz) << span;
  }
  // Every rendered frame must also have reached the sink.
  EXPECT_EQ(sink.FrameCount(), card.FramesRendered());
}

}  // namespace
