// Palette and screen control, read back from the VGA's DAC, the port trace
// and video memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "machine/vga/retrace_timing.h"
#include "picture_machine.h"
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/far_memory.h"
#include "platform/hw/vga.h"
#include "platform/runtime.h"

namespace vga = platform::vga;

namespace pictures_test {
namespace {

using machine::RetraceTiming;
using namespace pictures;

// `write` is true for byte writes only; any other kind of trace line counts as a read.
struct PortOp {
  bool write;
  uint16_t port;
  uint8_t value;
};

// The VGA's share of the trace (the BIOS timer's end-of-interrupt writes left out).
std::vector<PortOp> Ops(const std::vector<std::string>& trace) {
  std::vector<PortOp> ops;
  for (const std::string& line : trace) {
    std::istringstream in(line);
    std::string time, kind, port, value;
    in >> time >> kind >> port >> value;
    // A trace line is time, kind, port and value, the last two in hexadecimal. The time is read
    // only to step over it.
    const PortOp op{kind == "out8", uint16_t(std::stoul(port, nullptr, 16)), uint8_t(std::stoul(value, nullptr, 16))};
    if (op.port >= vga::kFirstPort && op.port <= vga::kLastPort) ops.push_back(op);
  }
  return ops;
}

// One palette load as the ports see it: index, then three levels, colours 0..255.
void ExpectPaletteWrite(const std::vector<PortOp>& ops, size_t at, const std::function<uint8_t(int c)>& level) {
  // Guards the indexing below: 256 colours take 4 writes each. A failed ASSERT leaves this helper
  // only, and the calling test goes on.
  ASSERT_GE(ops.size(), at + 1024);
  for (int k = 0; k < 256; ++k) {
    const PortOp& index = ops[at + 4 * size_t(k)];
    ASSERT_TRUE(index.write && index.port == vga::kDacWriteIndexPort && index.value == k) << "colour " << k;
    for (int i = 0; i < 3; ++i) {
      // Colour 2's green level, for example, is operation at + 10 and is compared with level(7).
      const PortOp& data = ops[at + 4 * size_t(k) + 1 + size_t(i)];
      ASSERT_TRUE(data.write && data.port == vga::kDacDataPort) << "colour " << k;
      ASSERT_EQ(data.value, level(3 * k + i)) << "component " << 3 * k + i;
    }
  }
}

// Fills the palette only and leaves `loaded` alone, so the tests using it show that palette output
// does not depend on that flag.
void SeedPalette(uint8_t slot, uint8_t seed) {
  std::vector<uint8_t> p = SeededPalette(seed);
  std::copy(p.begin(), p.end(), SlotNumber(slot).palette);
}

TEST(WaitRetrace, ReturnsAtTheNextRetraceStartAndNotInsideARunningOne) {
  PictureMachine m;
  machine::Clocks first = 0, second = 0;
  m.Run([&] {
    // Starting 500 clocks ahead makes the first wait short. The second call begins exactly as
    // retrace 3 starts and must wait for number 4 instead of returning at once.
    m.Machine().WaitUntil(RetraceTiming::RetraceStart(3) - 500);
    platform::WaitRetrace();
    first = m.Machine().Now();
    platform::WaitRetrace();  // called right at the start of retrace 3
    second = m.Machine().Now();
  });
  EXPECT_EQ(first, RetraceTiming::RetraceStart(3));
  EXPECT_EQ(second, RetraceTiming::RetraceStart(4));
}

TEST(PaletteLoads, WriteEveryColourIndexThenRedGreenBlue) {
  PictureMachine m;
  m.StartTrace();
  m.Run([] {
    SeedPalette(3, 9);
    SeedPalette(4, 2);
    SetPalette(3);
    BlackPalette();
    CrossfadePalette(3, 4, 40);
  });
  std::vector<PortOp> ops = Ops(m.Trace());
  // Ops also keeps reads of the VGA's status port, so the exact count shows that none of the three
  // loads waits for a retrace.
  ASSERT_EQ(ops.size(), 3 * 1024u);
  const std::vector<uint8_t> a = SeededPalette(9), b = SeededPalette(2);
  ExpectPaletteWrite(ops, 0, [&](int c) { return a[size_t(c)]; });
  ExpectPaletteWrite(ops, 1024, [](int) { return 0; });
  // At step 40 the weights are 87 and 40. Component 0 has levels 53 and 26, giving (4611 + 1040)
  // >> 7 = 44.
  ExpectPaletteWrite(ops, 2048, [&](int c) { return uint8_t((a[size_t(c)] * 87 + b[size_t(c)] * 40) >> 7); });
}

TEST(CrossfadePalette, WeightsAddUpTo127Of128) {
  struct Case {
    uint8_t from, to, step, expected;
  };
  // Since the weights add up to 127 and the sum is divided by 128, full level 63 comes out as 8001
  // >> 7 = 62 at any step. 40 to 20 at step 100 is (40 * 27 + 20 * 100) >> 7 = 24.
  const Case cases[] = {
      {63, 0, 0, 62}, {0, 63, 127, 62}, {63, 63, 0, 62}, {63, 63, 64, 62},
      {40, 20, 100, 24}, {1, 0, 0, 0}, {0, 1, 127, 0}, {33, 10, 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.from) << " -> " << int(c.to) << " at " << int(c.step));
    PictureMachine m;
    uint8_t restored = 0;
    m.Run([&] {
      // Index 3 * 7 + 1 is the green level of colour 7, the one read back below.
      SlotNumber(1).palette[3 * 7 + 1] = c.from;
      SlotNumber(2).palette[3 * 7 + 1] = c.to;
      CrossfadePalette(1, 2, c.step);
    });
    EXPECT_EQ(m.Vga().Palette().Colour(7).green, c.expected);
    m.Run([&] { SetPalette(2); });
    restored = m.Vga().Palette().Colour(7).green;
    EXPECT_EQ(restored, c.to) << "SetPalette gives the exact levels back";
  }
}

TEST(FadeInPalette, SixtyFourStepsEachAfterDelayPlusOneRetraces) {
  // 255 is the largest delay a byte holds; delay + 1 must then count as 256 and not wrap to 0.
  for (int delay : {0, 1, 255}) {
    SCOPED_TRACE(delay);
    PictureMachine m;
    m.StartTrace();
    uint64_t first = 0, last = 0;
    m.Run([&] {
      SeedPalette(6, 5);
      first = RetraceTiming::RetracesStartedBy(m.Machine().Now());
      FadeInPalette(6, uint8_t(delay));
      last = RetraceTiming::RetracesStartedBy(m.Machine().Now());
    });
    EXPECT_EQ(last - first, 64u * uint64_t(delay + 1));
    std::vector<PortOp> ops = Ops(m.Trace());
    const std::vector<uint8_t> p = SeededPalette(5);
    size_t at = 0;
    for (int level = 0; level < 64; ++level) {
      SCOPED_TRACE(level);
      int retraceStarts = 0;
      bool inRetrace = false;
      // Consumes the status reads up to the next palette write and counts each change of the
      // retrace bit from clear to set. inRetrace starts false for every level, so a first read
      // with the bit already set counts as a start.
      for (; at < ops.size() && !ops[at].write; ++at) {
        ASSERT_EQ(ops[at].port, vga::kInputStatusPort);
        const bool bit3 = ops[at].value & vga::kVerticalRetrace;
        retraceStarts += bit3 && !inRetrace;
        inRetrace = bit3;
      }
      EXPECT_EQ(retraceStarts, delay + 1);
      // Level 0 is black and level 63 gives the palette back exactly. In between the division
      // rounds down: 40 at level 31 is 1240 / 63 = 19.
      ExpectPaletteWrite(ops, at, [&](int c) { return uint8_t(p[size_t(c)] * level / 63); });
      at += 1024;
    }
    // No VGA access may follow the last palette write, so the fade ends without a further wait.
    EXPECT_EQ(at, ops.size());
    // The last step is the palette itself.
    for (int k = 0; k < 256; ++k)
      ASSERT_EQ(m.Vga().Palette().Colour(uint8_t(k)), (machine::DacColour{p[3 * k], p[3 * k + 1], p[3 * k + 2]}));
  }
}

TEST(FadeInPalette, OfAnUnloadedSlotIsABlackPause) {
  PictureMachine m;
  m.StartTrace();
  m.Run([] { FadeInPalette(5, 1); });
  size_t writes = 0;
  for (const PortOp& op : Ops(m.Trace())) {
    if (op.write && op.port == vga::kDacDataPort) {
      ++writes;
      ASSERT_EQ(op.value, 0);
    }
  }
  // The zero levels are still written in full at all 64 steps, so the fade keeps its usual length.
  EXPECT_EQ(writes, 64u * 768u);
}

TEST(PictureLibrary, SlotNumbersOutside1To32AreFatal) {
  // 0 and 33 are the nearest numbers outside the range, and 255 is the largest byte. The crossfade
  // is tried with a bad number on either side, since both slots need the check.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"SetPalette(0)", [] { SetPalette(0); }},
      {"SetPalette(33)", [] { SetPalette(33); }},
      {"FadeInPalette(0)", [] { FadeInPalette(0, 0); }},
      {"FadeInPalette(33)", [] { FadeInPalette(33, 1); }},
      {"CrossfadePalette from 0", [] { CrossfadePalette(0, 1, 5); }},
      {"CrossfadePalette to 33", [] { CrossfadePalette(1, 33, 5); }},
      {"DrawPicture(33)", [] { DrawPicture(33, 0, 0); }},
      {"ZoomPicture(0)", [] { ZoomPicture(0, 160, 100, 64); }},
      {"SlotNumber(255)", [] { SlotNumber(255).wanted = 1; }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    PictureMachine m;
    machine::DacColour before = m.Vga().Palette().Colour(7);
    machine::ProgramResult r = m.Run(call);
    EXPECT_EQ(r.exitCode, 201);
    EXPECT_NE(m.Console().find("Runtime error 201 at 0003:"), std::string::npos) << m.Console();
    EXPECT_EQ(m.Vga().Palette().Colour(7), before) << "nothing written first";
  }
}

TEST(ClearScreen, ZeroesTheVisibleBytesAndLeavesTheRestOfTheWindow) {
  PictureMachine m;
  m.FillScreen(0xAB);
  m.Run([] { ClearScreen(); });
  // The visible screen is 320 x 200 = 64000 bytes, so the window's last 1536 must keep the fill.
  // The index is 32 bits wide because a 16-bit one would never reach 0x10000.
  for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(m.Screen(uint16_t(i)), i < 64000 ? 0 : 0xAB) << i;
}

TEST(SetVideoMode, SwitchesThroughTheBios) {
  PictureMachine m;
  m.FillScreen(0x77);
  m.Run([] { SetVideoMode(0x0013); });
  EXPECT_EQ(m.Machine().BiosServices().VideoMode(), 0x13);
  // Setting the mode clears video memory, so the fill must be gone.
  EXPECT_EQ(m.Screen(12345), 0);
  EXPECT_EQ(m.Vga().Palette().Colour(32), (machine::DacColour{0, 0, 63}));
  m.Run([] { SetVideoMode(0x0003); });
  EXPECT_EQ(m.Machine().BiosServices().VideoMode(), 0x03);
  // A blank text cell: character 0x20, a space, in the low byte and attribute 0x07 in the high
  // byte.
  EXPECT_EQ(m.Machine().Memory().Word(vga::kTextSegment, 0), 0x0720);
}

}  // namespace
}  // namespace pictures_test
