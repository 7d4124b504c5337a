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
  d.SetLocation(0x02, 0x12345);
  d.SetLocation(0x04, 0xABCDE, 0x1FF);
  d.SetLocation(0x0A, 0xFFFFF, 0x100);
  EXPECT_EQ(d.Read16(0x82), 0x0246);
  EXPECT_EQ(d.Read16(0x83), 0x8A00);
  EXPECT_EQ(d.ReadLocation(0x84), (0xABCDEu << 9) | 0x1FF);
  EXPECT_EQ(d.ReadLocation(0x8A), (0xFFFFFu << 9) | 0x100);
  d.Write16(0x02, 0xFFFF);  // bits 15..13 of a high word are not address bits
  EXPECT_EQ(d.Read16(0x82), 0x1FFF);
  d.Select(6);
  EXPECT_EQ(d.Read16(0x82), 0) << "each voice has its own registers";
}

TEST(Registers, EightBitRegistersTakeTheHighByteOfA16BitWrite) {
  CardDriver d;
  d.BringUp();
  d.Select(1);
  d.Write16(0x07, 0xC300);
  d.Write16(0x08, 0xDF80);
  d.Write16(0x0C, 0x0A00);
  EXPECT_EQ(d.Read8(0x87), 0xC3);
  EXPECT_EQ(d.Read8(0x88), 0xDF);
  EXPECT_EQ(d.Read8(0x8C), 0x0A);
  // A 16-bit register written a byte at a time, low byte at +0x104 first.
  d.Out8(0x103, 0x01);
  d.Out8(0x104, 0x34);
  d.Out8(0x105, 0x12);
  EXPECT_EQ(d.Read16(0x81), 0x1234);
  EXPECT_EQ(d.Read8(0x81), 0x12);
}

// Every register of the card's table, written through the width the table
// gives it (0xA5C3 on the 16-bit port, 0x5A on the high byte) and read back:
// the values a register of that width and those bits returns. A width
// wrong in the table writes the wrong byte and reads back something else.
TEST(Registers, EveryRegisterOfTheTableTakesAWriteOfItsWidth) {
  const std::map<uint8_t, uint16_t> readBack = {
      {0x00, 0x5A},   {0x01, 0xA5C3}, {0x02, 0x05C3}, {0x03, 0xA5C3}, {0x04, 0x05C3}, {0x05, 0xA5C3},
      {0x06, 0x5A},   {0x07, 0x5A},   {0x08, 0x5A},   {0x09, 0xA5C0}, {0x0A, 0x05C3}, {0x0B, 0xA5C3},
      {0x0C, 0x0A},   {0x0D, 0x5A},   {0x0E, 0xDA},   {0x41, 0x5A},   {0x42, 0xA5C3}, {0x43, 0xA5C3},
      {0x44, 0x5A},   {0x45, 0x5A},   {0x46, 0x5A},   {0x47, 0x5A},   {0x48, 0x5A},   {0x49, 0x5A},
      {0x4B, 0x5A},   {0x4C, 0x5A},
  };
  for (const machine::gf1::RegisterInfo& info : machine::gf1::kRegisters) {
    if (info.number == machine::gf1::kInterruptSource) continue;  // read only
    ASSERT_TRUE(readBack.count(info.number)) << "no worked value for register " << int(info.number);
    CardDriver d;
    d.BringUp();
    d.Select(7);
    const bool wide = info.bits == 16;
    if (wide) d.Write16(info.number, 0xA5C3); else d.Write8(info.number, 0x5A);
    const uint8_t read = info.number < 0x10 ? uint8_t(info.number + machine::gf1::kReadSelect) : info.number;
    EXPECT_EQ(wide ? d.Read16(read) : d.Read8(read), readBack.at(info.number)) << info.name;
  }
}

TEST(Registers, SampleMemoryIsOneMebibyteWrittenThroughTheAddressRegisters) {
  CardDriver d;
  d.BringUp();
  d.Poke(0x00000, 0x11);
  d.Poke(0x12345, 0x22);
  d.Poke(0xFFFFF, 0x33);
  d.Write16(0x43, 0x0000);
  d.Write8(0x44, 0x10);  // bit 20 is beyond the memory: the address wraps to 0
  d.Out8(0x107, 0x44);
  for (auto [address, value] : {std::pair{0x00000u, 0x44}, std::pair{0x12345u, 0x22}, std::pair{0xFFFFFu, 0x33}}) {
    d.Write16(0x43, uint16_t(address));
    d.Write8(0x44, uint8_t(address >> 16));
    EXPECT_EQ(d.In8(0x107), value) << std::hex << address;
  }
}

TEST(Registers, DiscardedReadsReturnPlausibleValues) {
  CardDriver d;
  d.BringUp();
  EXPECT_EQ(d.In8(0x006), 0) << "no interrupt pending";
  EXPECT_EQ(d.Read8(0x41), 0);
  EXPECT_EQ(d.Read8(0x49), 0);
  EXPECT_EQ(d.Read8(0x8F), 0xE0) << "no voice interrupt";
  EXPECT_EQ(d.Read8(0x8E), 0xCD);
  EXPECT_EQ(d.Read8(0x4C), 0x03);
}

TEST(Registers, WaveAndRampInterruptsAreReportedAndClearedByTheSourceRead) {
  CardDriver d;
  d.BringUp();
  d.Start(4, Voice{.start = 0x100, .end = 0x110, .current = 0x100, .mode = 0x20});  // once, interrupt at the end
  d.Select(4);
  d.Write8(0x06, 63);
  d.Write16(0x09, 0x8000);
  d.Write16(0x08, 0x9000);
  d.Write8(0x0D, 0x20);  // ramp up with its interrupt enabled
  d.WaitFrames(100);
  EXPECT_EQ(d.In8(0x006), 0x60);
  EXPECT_EQ(d.Read8(0x80) & 0x81, 0x81);
  EXPECT_EQ(d.Read8(0x8F), 0x24) << "voice 4, wave and ramp both pending";
  EXPECT_EQ(d.Read8(0x8F), 0xE0);
  EXPECT_EQ(d.In8(0x006), 0);
}

TEST(Registers, TraceNotesNameTheRegisters) {
  CardDriver d;
  auto note = [&](uint16_t offset, bool write) { return d.card.TraceNote(uint16_t(kBase + offset), write); };
  d.Select(3);
  d.Out8(0x103, 0x09);
  EXPECT_EQ(note(0x104, true), "voice 3 reg 0x09 current volume");
  d.Out8(0x103, 0x8A);
  EXPECT_EQ(note(0x104, false), "voice 3 reg 0x8a current location high");
  d.Out8(0x103, 0x4C);
  EXPECT_EQ(note(0x105, true), "reg 0x4c reset");
  d.Out8(0x103, 0x0E);
  EXPECT_EQ(note(0x105, true), "reg 0x0e active voices");
  d.Out8(0x103, 0x77);
  EXPECT_EQ(note(0x105, true), "reg 0x77");
  d.Write16(0x43, 0x2345);
  d.Write8(0x44, 0x01);
  EXPECT_EQ(note(0x107, true), "sample memory 0x12345");
  EXPECT_EQ(note(0x000, true), "mix control");
  EXPECT_EQ(note(0x102, true), "voice select");
  EXPECT_EQ(note(0x103, true), "register select");
  EXPECT_EQ(note(0x006, false), "interrupt status");
  EXPECT_EQ(note(0x00B, true), "");
}

}  // namespace
}  // namespace cardtest
