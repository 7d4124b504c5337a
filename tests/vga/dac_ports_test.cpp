// The DAC as a program reaches it through ports 0x3C6..0x3C9.
#include <gtest/gtest.h>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"
#include "platform/hw/vga.h"
#include "platform/ports.h"

namespace vga = platform::vga;

namespace machine {
namespace {

// Programs the palette registers by port writes and reads made inside a run, then compares what
// came back with the palette the device holds. Each test builds its own machine, runs a lambda as
// the program and checks the results once it has ended. The PC is declared before the Vga because
// the Vga is constructed on it.
struct VgaMachine {
  Pc machine{MachineConfig{}};
  Vga vga{machine};
};

TEST(DacPorts, WritesFillThreeComponentsAColourAndReadsComeBackTheSameWay) {
  VgaMachine m;
  uint8_t readBack[6] = {};
  uint8_t writeIndexAfter = 0, stateAfterRead = 0, stateAfterWrite = 0;
  m.machine.Run([&] {
    platform::Out8(vga::kDacWriteIndexPort, 254);
    // Two colours in one run: 254 then 255; levels keep six bits.
    const uint8_t levels[6] = {1, 2, 3, 0x40 | 4, 0xFF, 63};
    // Six writes fill both colours without a new index. 0x44 is kept as 4 and 0xFF as 63.
    for (uint8_t v : levels) platform::Out8(vga::kDacDataPort, v);
    stateAfterWrite = platform::In8(vga::kDacReadIndexPort);
    writeIndexAfter = platform::In8(vga::kDacWriteIndexPort);  // wrapped past 255
    platform::Out8(vga::kDacReadIndexPort, 254);
    stateAfterRead = platform::In8(vga::kDacReadIndexPort);
    for (uint8_t& v : readBack) v = platform::In8(vga::kDacDataPort);
  });
  EXPECT_EQ(m.vga.Palette().Colour(254), (DacColour{1, 2, 3}));
  EXPECT_EQ(m.vga.Palette().Colour(255), (DacColour{4, 63, 63}));
  const uint8_t expected[6] = {1, 2, 3, 4, 63, 63};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(readBack[i], expected[i]) << i;
  EXPECT_EQ(writeIndexAfter, 0);
  EXPECT_EQ(stateAfterWrite, 0x00);
  EXPECT_EQ(stateAfterRead, 0x03);
}

TEST(DacPorts, NewIndexRestartsAtRedAndPixelMaskIsKept) {
  VgaMachine m;
  uint8_t mask = 0;
  m.machine.Run([&] {
    platform::Out8(vga::kDacWriteIndexPort, 10);
    platform::Out8(vga::kDacDataPort, 5);  // red of 10 only
    platform::Out8(vga::kDacWriteIndexPort, 11);
    // Colour 10 is left with one level written, so this 6 would land in the wrong component if the
    // new index did not restart at red.
    platform::Out8(vga::kDacDataPort, 6);
    platform::Out8(vga::kDacDataPort, 7);
    platform::Out8(vga::kDacDataPort, 8);
    platform::Out8(vga::kPixelMaskPort, 0x0F);
    mask = platform::In8(vga::kPixelMaskPort);
  });
  EXPECT_EQ(m.vga.Palette().Colour(10).red, 5);
  EXPECT_EQ(m.vga.Palette().Colour(11), (DacColour{6, 7, 8}));
  EXPECT_EQ(mask, 0x0F);
  // 0x1B masked with 0x0F is 0x0B, the colour 11 set above.
  EXPECT_EQ(m.vga.Palette().Lookup(0x1B), m.vga.Palette().Colour(0x0B));
}

}  // namespace
}  // namespace machine
