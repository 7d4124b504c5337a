// The port protocol: register access conventions, sample memory, reads the
// player discards, and the trace notes.
#include <gtest/gtest.h>

#include <map>

#include "machine/gf1/registers.h"

#include "tests/card/card_driver.h"

namespace cardtest {
namespace {

TEST(Registers, LocationsReadBackInTheirPairFormat) {
  CardDriver d;
  d.BringUp();
  d.Select(5);
  d.SetLocation(kStartHigh, 0x12345);
  d.SetLocation(kEndHigh, 0xABCDE, 0x1FF);
  d.SetLocation(kCurrentHigh, 0xFFFFF, 0x100);
  EXPECT_EQ(d.ReadBack16(kStartHigh), 0x0246);
  EXPECT_EQ(d.ReadBack16(kStartLow), 0x8A00);
  EXPECT_EQ(d.ReadLocation(kEndHigh), (0xABCDEu << 9) | 0x1FF);
  EXPECT_EQ(d.ReadLocation(kCurrentHigh), (0xFFFFFu << 9) | 0x100);
  d.Write16(kStartHigh, 0xFFFF);  // bits 15..13 of a high word are not address bits
  EXPECT_EQ(d.ReadBack16(kStartHigh), 0x1FFF);
  d.Select(6);
  EXPECT_EQ(d.ReadBack16(kStartHigh), 0) << "each voice has its own registers";
}

TEST(Registers, EightBitRegistersTakeTheHighByteOfA16BitWrite) {
  CardDriver d;
  d.BringUp();
  d.Select(1);
  d.Write16(kRampStart, 0xC300);
  d.Write16(kRampEnd, 0xDF80);
  d.Write16(kPan, 0x0A00);
  EXPECT_EQ(d.ReadBack8(kRampStart), 0xC3);
  EXPECT_EQ(d.ReadBack8(kRampEnd), 0xDF);
  EXPECT_EQ(d.ReadBack8(kPan), 0x0A);
  // A 16-bit register written a byte at a time, low byte at +0x104 first.
  d.Out8(kRegisterSelect, kFrequency);
  d.Out8(kData16, 0x34);
  d.Out8(kDataHigh, 0x12);
  EXPECT_EQ(d.ReadBack16(kFrequency), 0x1234);
  EXPECT_EQ(d.ReadBack8(kFrequency), 0x12);
}

// Every register of the card's table, written through the width the table
// gives it (0xA5C3 on the 16-bit port, 0x5A on the high byte) and read back:
// the values a register of that width and those bits returns. A width
// wrong in the table writes the wrong byte and reads back something else.
TEST(Registers, EveryRegisterOfTheTableTakesAWriteOfItsWidth) {
  const std::map<uint8_t, uint16_t> readBack = {
      {kVoiceControl, 0x5A}, {kFrequency, 0xA5C3}, {kStartHigh, 0x05C3}, {kStartLow, 0xA5C3},
      {kEndHigh, 0x05C3}, {kEndLow, 0xA5C3}, {kRampRate, 0x5A}, {kRampStart, 0x5A},
      {kRampEnd, 0x5A}, {kVolume, 0xA5C0}, {kCurrentHigh, 0x05C3}, {kCurrentLow, 0xA5C3},
      {kPan, 0x0A}, {kVolumeControl, 0x5A}, {kActiveVoices, 0xDA}, {kDmaControl, 0x5A},
      {kDmaAddress, 0xA5C3}, {kMemoryAddressLow, 0xA5C3}, {kMemoryAddressHigh, 0x5A}, {kTimerControl, 0x5A},
      {kTimer1Count, 0x5A}, {kTimer2Count, 0x5A}, {kSamplingFrequency, 0x5A}, {kSamplingControl, 0x5A},
      {kJoystickTrim, 0x5A}, {kReset, 0x5A},
  };
  for (const machine::gf1::RegisterInfo& info : machine::gf1::kRegisters) {
    if (info.number == machine::gf1::kInterruptSource) continue;  // read only
    ASSERT_TRUE(readBack.count(info.number)) << "no worked value for register " << int(info.number);
    CardDriver d;
    d.BringUp();
    d.Select(7);
    const bool wide = info.bits == 16;
    if (wide) d.Write16(info.number, 0xA5C3); else d.Write8(info.number, 0x5A);
    const uint8_t read = info.number <= kInterruptSource ? uint8_t(kReadSelect | info.number) : info.number;
    EXPECT_EQ(wide ? d.Read16(read) : d.Read8(read), readBack.at(info.number)) << info.name;
  }
}

TEST(Registers, SampleMemoryIsOneMebibyteWrittenThroughTheAddressRegisters) {
  CardDriver d;
  d.BringUp();
  d.Poke(0x00000, 0x11);
  d.Poke(0x12345, 0x22);
  d.Poke(0xFFFFF, 0x33);
  d.Write16(kMemoryAddressLow, 0x0000);
  d.Write8(kMemoryAddressHigh, 0x10);  // bit 20 is beyond the memory: the address wraps to 0
  d.Out8(kMemoryData, 0x44);
  for (auto [address, value] : {std::pair{0x00000u, 0x44}, std::pair{0x12345u, 0x22}, std::pair{0xFFFFFu, 0x33}}) {
    d.Write16(kMemoryAddressLow, uint16_t(address));
    d.Write8(kMemoryAddressHigh, uint8_t(address >> 16));
    EXPECT_EQ(d.In8(kMemoryData), value) << std::hex << address;
  }
}

TEST(Registers, DiscardedReadsReturnPlausibleValues) {
  CardDriver d;
  d.BringUp();
  EXPECT_EQ(d.In8(kIrqStatus), 0) << "no interrupt pending";
  EXPECT_EQ(d.Read8(kDmaControl), 0);
  EXPECT_EQ(d.Read8(kSamplingControl), 0);
  EXPECT_EQ(d.ReadBack8(kInterruptSource), 0xE0) << "no voice interrupt";
  EXPECT_EQ(d.ReadBack8(kActiveVoices), 0xCD);
  EXPECT_EQ(d.Read8(kReset), 0x03);
}

TEST(Registers, WaveAndRampInterruptsAreReportedAndClearedByTheSourceRead) {
  CardDriver d;
  d.BringUp();
  d.Start(4, Voice{.start = 0x100, .end = 0x110, .current = 0x100, .mode = kIrqEnable});  // once, interrupt at the end
  d.Select(4);
  d.Write8(kRampRate, 63);
  d.Write16(kVolume, 0x8000);
  d.Write16(kRampEnd, 0x9000);
  d.Write8(kVolumeControl, kIrqEnable);  // ramp up with its interrupt enabled
  d.WaitFrames(100);
  EXPECT_EQ(d.In8(kIrqStatus), 0x60);
  EXPECT_EQ(d.ReadBack8(kVoiceControl) & 0x81, 0x81);
  EXPECT_EQ(d.ReadBack8(kInterruptSource), 0x24) << "voice 4, wave and ramp both pending";
  EXPECT_EQ(d.ReadBack8(kInterruptSource), 0xE0);
  EXPECT_EQ(d.In8(kIrqStatus), 0);
}

TEST(Registers, TraceNotesNameTheRegisters) {
  CardDriver d;
  auto note = [&](uint16_t offset, bool write) { return d.card.TraceNote(uint16_t(kBase + offset), write); };
  d.Select(3);
  d.Out8(kRegisterSelect, kVolume);
  EXPECT_EQ(note(kData16, true), "voice 3 reg 0x09 current volume");
  d.Out8(kRegisterSelect, kReadSelect | kCurrentHigh);
  EXPECT_EQ(note(kData16, false), "voice 3 reg 0x8a current location high");
  d.Out8(kRegisterSelect, kReset);
  EXPECT_EQ(note(kDataHigh, true), "reg 0x4c reset");
  d.Out8(kRegisterSelect, kActiveVoices);
  EXPECT_EQ(note(kDataHigh, true), "reg 0x0e active voices");
  d.Out8(kRegisterSelect, 0x77);  // no register
  EXPECT_EQ(note(kDataHigh, true), "reg 0x77");
  d.Write16(kMemoryAddressLow, 0x2345);
  d.Write8(kMemoryAddressHigh, 0x01);
  EXPECT_EQ(note(kMemoryData, true), "sample memory 0x12345");
  EXPECT_EQ(note(kMixControl, true), "mix control");
  EXPECT_EQ(note(kVoiceSelect, true), "voice select");
  EXPECT_EQ(note(kRegisterSelect, true), "register select");
  EXPECT_EQ(note(kIrqStatus, false), "interrupt status");
  EXPECT_EQ(note(0x00B, true), "");
}

}  // namespace
}  // namespace cardtest
