// The card on the virtual PC's bus, driven by a program through the platform's
// port calls: time passes at each access, as on the machine's CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/gf1/gf1.h"
#include "platform/hw/gf1.h"
#include "platform/platform.h"

namespace {

using namespace platform::gf1;

// The traced port numbers checked below follow from this base: 0x240 + 0x104 is 0x344.
constexpr uint16_t kBase = 0x240;

void Write8(uint8_t reg, uint8_t value) {
  platform::Out8(kBase + kRegisterSelect, reg);
  platform::Out8(kBase + kDataHigh, value);
}
void Write16(uint8_t reg, uint16_t value) {
  platform::Out8(kBase + kRegisterSelect, reg);
  platform::Out16(kBase + kData16, value);
}
uint16_t Read16(uint8_t reg) {
  platform::Out8(kBase + kRegisterSelect, reg);
  return platform::In16(kBase + kData16);
}
void Settle() {
  for (int i = 0; i < 6; ++i) platform::In8(kBase + kMixControl);
}
void Spin(unsigned reads) {
  for (unsigned i = 0; i < reads; ++i) platform::In8(kBase + kIrqStatus);
}

TEST(CardOnTheMachine, ProgramPlaysAToneAndRampsItToSilence) {
  machine::Pc m(machine::MachineConfig{});
  machine::Gf1 card(kBase);
  machine::CollectingSink sink;
  card.SetSink(&sink);
  card.AttachTo(m);
  char* traceText = nullptr;
  size_t traceSize = 0;
  std::FILE* trace = open_memstream(&traceText, &traceSize);
  m.Bus().SetTrace(trace);

  uint32_t location = 0;
  machine::Clocks rampAt = 0;
  machine::ProgramResult result = m.Run([&] {
    platform::DisableInterrupts();
    platform::Out8(kBase + kMixControl, kLineInOff | kLineOutOff);
    Write8(kReset, 0);
    Settle();
    Write8(kReset, kRun);
    Settle();
    Write8(kActiveVoices, ActiveVoicesSetting(14));
    Write8(kReset, kRun | kConverterOn);
    platform::Out8(kBase + kMixControl, kLineInOff);
    platform::EnableInterrupts();
    for (int i = 0; i <= 64; ++i) {  // a 64-sample sine cycle and the copy of its first byte
      Write16(kMemoryAddressLow, uint16_t(0x400 + i));
      Write8(kMemoryAddressHigh, 0);
      platform::Out8(kBase + kMemoryData, uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 64)))));
    }
    platform::Out8(kBase + kVoiceSelect, 0);
    Write16(kStartHigh, LocationHigh(0x400));
    Write16(kStartLow, LocationLow(0x400));
    Write16(kEndHigh, LocationHigh(0x400 + 64));
    Write16(kEndLow, LocationLow(0x400 + 64));
    Write16(kCurrentHigh, LocationHigh(0x400));
    Write16(kCurrentLow, LocationLow(0x400));
    Write16(kFrequency, 0x0400);
    Write8(kRampRate, 63);
    Write16(kVolume, 0xDF80);
    Write8(kPan, 7);
    Write8(kVoiceControl, kLoop);
    Spin(100000);
    uint32_t high = Read16(kReadSelect | kCurrentHigh);
    uint32_t low = Read16(kReadSelect | kCurrentLow);
    location = ((high & 0x1FFF) << 16) | low;
    Write8(kVolumeControl, kStopped | kStop);
    Write16(kRampStart, 0x4E20);
    Write16(kRampEnd, 0xDF80);
    rampAt = machine::CurrentMachine().Now();
    Write8(kVolumeControl, kDecreasing);
    Spin(2 * 1193);
  });
  card.RunUntil(m.Now());
  m.Bus().SetTrace(nullptr);
  std::fclose(trace);
  std::string traced(traceText, traceSize);
  std::free(traceText);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(card.FramesRendered(), (m.Now() * 44100 + machine::kPitHz - 1) / machine::kPitHz);
  EXPECT_GE(location >> 9, 0x400u);
  EXPECT_LT(location >> 9, 0x400u + 64);

  // Loud before the ramp, down at the silence level 1 ms after it.
  size_t rampFrame = size_t(rampAt * 44100 / machine::kPitHz);
  int loudest = 0;
  for (size_t i = rampFrame - 200; i < rampFrame; ++i) loudest = std::max(loudest, std::abs(int(sink.Left(i))));
  int after = 0;
  for (size_t i = rampFrame + 44; i < sink.FrameCount(); ++i) after = std::max(after, std::abs(int(sink.Left(i))));
  EXPECT_GT(loudest, 3000);
  EXPECT_LT(after * 300, loudest);

  EXPECT_NE(traced.find("out16 0x344 0xdf80 # voice 0 reg 0x09 current volume"), std::string::npos);
  EXPECT_NE(traced.find("out8 0x345 0x3 # reg 0x4c reset"), std::string::npos);
}

// Through the bus the card's ports answer as the card does: a 16-bit access
// to a select port is two byte accesses, low port first, and the selects
// read back.
TEST(CardOnTheMachine, SixteenBitAccessesToTheSelectPortsAreTwoByteAccesses) {
  machine::Pc m(machine::MachineConfig{});
  machine::Gf1 card(kBase);
  card.AttachTo(m);
  uint16_t selects = 0, pan = 0, otherPan = 0, address = 0;
  machine::ProgramResult result = m.Run([&] {
    platform::Out16(kBase + kVoiceSelect, uint16_t(kPan << 8 | 3));  // voice 3, its pan register
    platform::Out8(kBase + kDataHigh, 9);
    selects = platform::In16(kBase + kVoiceSelect);
    platform::Out8(kBase + kRegisterSelect, kReadSelect | kPan);
    pan = platform::In8(kBase + kDataHigh);
    platform::Out8(kBase + kVoiceSelect, 0);
    platform::Out8(kBase + kRegisterSelect, kReadSelect | kPan);
    otherPan = platform::In8(kBase + kDataHigh);
    // The sample-memory address register, then its low byte through the data port.
    platform::Out16(kBase + kRegisterSelect, uint16_t(0x34 << 8 | kMemoryAddressLow));
    address = Read16(kMemoryAddressLow);
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(selects, kPan << 8 | 3);
  EXPECT_EQ(pan, 9);
  EXPECT_EQ(otherPan, 7);
  EXPECT_EQ(address, 0x34);
}

TEST(CardOnTheMachine, EverySpanEndsWithTheOutputUpToDateWithoutPortAccesses) {
  machine::Pc m(machine::MachineConfig{});
  machine::Gf1 card(kBase);
  machine::CollectingSink sink;
  card.SetSink(&sink);
  card.AttachTo(m);
  m.Start([&] {
    machine::Machine& pc = machine::CurrentMachine();
    machine::Machine::Call call(pc, 0);
    pc.WaitUntil(pc.Now() + machine::kPitHz / 20);
  });
  // The output a real-time host plays after each span: every frame due by then.
  for (int span = 1; span <= 10; ++span) {
    ASSERT_TRUE(m.RunUntil(span * machine::kPitHz / 1000));
    EXPECT_EQ(card.FramesRendered(), (m.Now() * 44100 + machine::kPitHz - 1) / machine::kPitHz) << span;
  }
  EXPECT_EQ(sink.FrameCount(), card.FramesRendered());
}

}  // namespace
