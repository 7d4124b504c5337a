// Mode sets, snapshots and the frame hook.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/core/memory.h"
#include "machine/vga/frame_render.h"
#include "machine/vga/retrace_timing.h"
#include "machine/vga/text_font.h"
#include "machine/vga/vga.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/far_memory.h"
#include "platform/hw/pc.h"
#include "platform/hw/vga.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace pc = platform::pc;
namespace vga = platform::vga;

namespace machine {
namespace {

// Runs small programs on an emulated PC with a VGA and checks what mode sets leave in video memory
// and palette, how snapshots turn that memory into pixels, and when finished frames reach a
// listener. The programs are lambdas that poke memory and ports during a run, while the tests look
// from outside through the machine's memory, the palette and the snapshots. A listener is set
// before the run it observes and collects into vectors of the test, which are checked afterwards.
// The Vga is constructed on the Pc, so the Pc must stay declared first.
struct VgaMachine {
  explicit VgaMachine(MachineConfig config = {}) : machine(std::move(config)), vga(machine) {}
  Pc machine;
  Vga vga;
  uint8_t* Window() { return machine.Memory().data() + machine::RealModeMemory::Linear(vga::kGraphicsSegment, 0); }
  uint8_t* Text() { return machine.Memory().data() + machine::RealModeMemory::Linear(vga::kTextSegment, 0); }
};

// Levels run from 0 to 63. All three are written, in the order red, green, blue, so the colour is
// complete when this returns.
void SetColour(uint8_t k, uint8_t r, uint8_t g, uint8_t b) {
  platform::Out8(vga::kDacWriteIndexPort, k);
  platform::Out8(vga::kDacDataPort, r);
  platform::Out8(vga::kDacDataPort, g);
  platform::Out8(vga::kDacDataPort, b);
}

TEST(VgaModes, GraphicsModeClearsTheWindowAndLoadsTheStandardPalette) {
  VgaMachine m;
  std::fill_n(m.Window(), 0x10000, 0x5A);
  m.machine.Run([] { platform::BiosVideo(0x0013); });
  EXPECT_EQ(m.machine.BiosServices().VideoMode(), 0x13);
  // Counts all 65536 bytes, 1536 more than the 64000 that the 320 × 200 picture shows, so
  // leftovers behind the picture fail too.
  EXPECT_EQ(std::count(m.Window(), m.Window() + 0x10000, 0), 0x10000);
  // The standard palette: text colours, greys, the first ring's corners, black tail.
  const struct {
    int index;
    DacColour colour;
  } entries[] = {{0, {0, 0, 0}},     {6, {42, 21, 0}},   {15, {63, 63, 63}},  {16, {0, 0, 0}},
                 {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},    {33, {16, 0, 63}},
                 {36, {63, 0, 63}},  {40, {63, 0, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},
                 {52, {0, 63, 63}},  {55, {0, 16, 63}},  {56, {31, 31, 63}},  {104, {0, 0, 28}},
                 {176, {0, 0, 16}},  {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}}};
  for (const auto& e : entries) EXPECT_EQ(m.vga.Palette().Colour(uint8_t(e.index)), e.colour) << e.index;
}

TEST(VgaModes, Bit7KeepsVideoMemoryAndTextModeBlanksTheCells) {
  VgaMachine m;
  std::fill_n(m.Window(), 0x10000, 0x5A);
  uint8_t keptPixel = 0;
  m.machine.Run([&] {
    // 0x93 is mode 0x13 with bit 7 set, so the 0x5A filled in before the run has to survive the
    // mode set.
    platform::BiosVideo(0x0093);
    keptPixel = platform::PeekByte(platform::MakeFar(vga::kGraphicsSegment, 1234));
    platform::BiosVideo(0x0003);
  });
  EXPECT_EQ(keptPixel, 0x5A);
  EXPECT_EQ(m.machine.BiosServices().VideoMode(), 0x03);
  // Goes through the whole 32 KB text window, 16384 cells, not just the 2000 of one 80 × 25 page.
  // 0x0720 is a space with attribute 7, light grey on black.
  for (uint32_t i = 0; i < 0x8000; i += 2) {
    ASSERT_EQ(m.machine.Memory().Word(vga::kTextSegment, uint16_t(i)), 0x0720) << i;
  }
  EXPECT_EQ(m.vga.Palette().Colour(6), (DacColour{42, 21, 0}));
  EXPECT_EQ(m.vga.Palette().Colour(16), (DacColour{0, 0, 0}));
}

TEST(VgaSnapshot, GraphicsPixelsGoThroughTheDacWithRoundedScaling) {
  VgaMachine m;
  m.machine.Run([] {
    platform::BiosVideo(0x13);
    // Red rises while green falls, so one row of 64 pixels tries each level in two channels.
    // Colour 0 becomes full green, which is why the cleared background is checked by its red alone
    // below.
    for (int level = 0; level < 64; ++level) SetColour(uint8_t(level), uint8_t(level), uint8_t(63 - level), 0);
    for (uint16_t x = 0; x < 64; ++x)
      platform::PokeByte(platform::MakeFar(vga::kGraphicsSegment, uint16_t(320 + x)), uint8_t(x));
    // Offset 63999 is 199 × 320 + 319, the last pixel of the picture.
    platform::PokeByte(platform::MakeFar(vga::kGraphicsSegment, 63999), 63);
  });
  Frame f = m.vga.Snapshot();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  for (int level = 0; level < 64; ++level) {
    const uint8_t* p = f.Pixel(level, 1);
    // Level 32 tells rounding from truncation: 32 × 255 / 63 is 129.52, so 130 is wanted and not
    // 129.
    EXPECT_EQ(p[0], std::lround(level * 255.0 / 63)) << level;
    EXPECT_EQ(p[1], std::lround((63 - level) * 255.0 / 63)) << level;
    EXPECT_EQ(p[2], 0);
  }
  EXPECT_EQ(f.Pixel(319, 199)[0], 255);
  EXPECT_EQ(f.Pixel(319, 198)[0], 0);  // colour 0: level 0 red
}

TEST(VgaSnapshot, TextCellsAreNineBySixteenWithLineGraphicsInTheNinthColumn) {
  VgaMachine m;
  m.machine.Run([] {
    // No mode is set first: the machine starts in text mode. The low byte is the character and the
    // high byte the attribute, here 0x1E: foreground 14, background 1.
    platform::PokeWord(platform::MakeFar(vga::kTextSegment, 0), 0x1E41);           // 'A', yellow on blue
    platform::PokeWord(platform::MakeFar(vga::kTextSegment, 2), 0x1EC4);           // horizontal line
    platform::PokeWord(platform::MakeFar(vga::kTextSegment, 4), 0x1EB3);           // vertical line
    platform::PokeWord(platform::MakeFar(vga::kTextSegment, 2 * (24 * 80 + 79)), 0xF0DB);  // full block, bit 7 set
  });
  Frame f = m.vga.Snapshot();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  const uint8_t yellow[3] = {255, 255, 85}, blue[3] = {0, 0, 170}, black[3] = {0, 0, 0};
  auto is = [&](int x, int y, const uint8_t* c) {
    const uint8_t* p = f.Pixel(x, y);
    return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
  };
  for (int cell = 0; cell < 3; ++cell) {
    const uint8_t ch = cell == 0 ? 0x41 : cell == 1 ? 0xC4 : 0xB3;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a font row is the leftmost pixel of the cell.
        bool on = (kTextFont[ch][y] >> (7 - x)) & 1;
        ASSERT_TRUE(is(9 * cell + x, y, on ? yellow : blue)) << cell << " " << x << "," << y;
      }
      // The ninth column repeats the eighth for 0xC4 only; the letter and 0xB3 get background
      // there, which leaves a gap beside them.
      bool ninth = ch == 0xC4 && (kTextFont[ch][y] & 1);
      ASSERT_TRUE(is(9 * cell + 8, y, ninth ? yellow : blue)) << cell << " row " << y;
    }
  }
  // The horizontal line really crosses the cell, and the block ignores blink.
  int lit = 0;
  // x = 17 is the ninth column of the second cell (9 + 8). Without this count the loop above would
  // also pass if no row of 0xC4 had its last bit set.
  for (int y = 0; y < 16; ++y) lit += is(17, y, yellow);
  EXPECT_GT(lit, 0);
  // Attribute 0xF0 has foreground 0, and a full block shows foreground everywhere, so the pixel is
  // black.
  EXPECT_TRUE(is(79 * 9 + 3, 24 * 16 + 5, black));
}

// The colour numbers are video memory as the program left it; the pixel
// mask acts in the palette, so that a host drawing through the palette
// shows what the RGB picture shows.
TEST(VgaSnapshot, IndexedPicturesKeepTheColourNumbersAndMaskThePalette) {
  VgaMachine m;
  m.machine.Run([] {
    platform::BiosVideo(0x13);
    SetColour(0x05, 63, 0, 0);
    SetColour(0x85, 0, 63, 0);
    // Under the mask 0x0F this 0x85 shows as colour 5, red, not as the green given to 0x85 itself.
    // The frame must still report 0x85 as the pixel, with red in its palette entry 0x85.
    platform::PokeByte(platform::MakeFar(0xA000, 0), 0x85);
    platform::Out8(0x3C6, 0x0F);
  });
  IndexedFrame graphics = m.vga.IndexedSnapshot();
  ASSERT_EQ(graphics.width, 320);
  ASSERT_EQ(graphics.height, 200);
  EXPECT_EQ(graphics.pixels[0], 0x85);
  EXPECT_EQ(graphics.palette[3 * 0x85], 255);
  EXPECT_EQ(graphics.palette[3 * 0x85 + 1], 0);
  EXPECT_EQ(ToRgb(graphics).rgb, m.vga.Snapshot().rgb);
  EXPECT_EQ(m.vga.Snapshot().Pixel(0, 0)[0], 255);

  m.machine.Run([] {
    platform::BiosVideo(0x03);
    platform::PokeWord(platform::MakeFar(0xB800, 0), 0x1E41);  // 'A', yellow on blue
  });
  IndexedFrame text = m.vga.IndexedSnapshot();
  ASSERT_EQ(text.width, 720);
  std::set<uint8_t> numbers;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) numbers.insert(text.pixels[std::size_t(y * 720 + x)]);
  // The numbers are the two halves of attribute 0x1E: 14 for the lit pixels, 1 for the rest.
  EXPECT_EQ(numbers, (std::set<uint8_t>{0x01, 0x0E}));
  EXPECT_EQ(ToRgb(text).rgb, m.vga.Snapshot().rgb);
}

TEST(VgaFrames, EachRetraceDeliversWhatTheScreenShowsThere) {
  // DOS calls cost three frames here, so one call passes several retraces.
  MachineConfig config;
  config.dosCallCost = 3 * 17025;
  VgaMachine m(config);
  std::vector<uint64_t> numbers;
  std::vector<uint8_t> redAtOrigin;
  m.vga.SetFrameListener([&](uint64_t n, const Frame& f) {
    numbers.push_back(n);
    redAtOrigin.push_back(f.Pixel(0, 0)[0]);
  });
  m.machine.Run([] {
    platform::BiosVideo(0x13);  // a mode set: several frames pass
    SetColour(1, 63, 0, 0);
    SetColour(2, 32, 0, 0);
    platform::PokeByte(platform::MakeFar(vga::kGraphicsSegment, 0), 1);
    platform::WaitRetrace();
    // Written after the retrace just waited for, so it first appears in the next frame; the frame
    // before keeps colour 1.
    platform::PokeByte(platform::MakeFar(vga::kGraphicsSegment, 0), 2);
    platform::WaitRetrace();
    platform::WaitRetrace();
  });
  ASSERT_GE(numbers.size(), 5u);
  // The listener was there from the machine's first run, so the numbers start at 0.
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i) << "frames are numbered without gaps";
  // The mode set's frames show colour 0; then one frame with colour 1, two with colour 2.
  const size_t n = redAtOrigin.size();
  // The last three frames belong to the three waits, so they are counted from the end; how many
  // the mode set delivers before them is left open.
  EXPECT_EQ(redAtOrigin[n - 3], 255);
  EXPECT_EQ(redAtOrigin[n - 2], ScaleLevel(32));
  EXPECT_EQ(redAtOrigin[n - 1], ScaleLevel(32));
  for (size_t i = 0; i + 3 < n; ++i) EXPECT_EQ(redAtOrigin[i], 0) << i;
  // Numbers count from 0, so the last one plus one equals the retraces started: none is still owed
  // when the run ends.
  EXPECT_EQ(numbers.back() + 1, RetraceTiming::RetracesStartedBy(m.machine.Now()));
}

// A timer handler that makes platform calls of its own, many times a frame.
void BusyTimer() {
  // Each of these reads is a call at which a frame could wrongly be taken inside the handler.
  for (int i = 0; i < 8; ++i) platform::In8(0x80);
  // Until it gets the end of interrupt, the interrupt controller holds back further timer
  // interrupts, and the handler would run just once.
  platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
}

// Without polling the status: the frame is taken at the first call of the
// program's own at or after the retrace starts, never inside a handler.
TEST(VgaFrames, AFrameIsTakenAtTheForegroundsFirstCallFromTheRetraceOn) {
  VgaMachine m;
  struct Delivery {
    uint64_t n;
    Clocks at;
    bool inInterrupt;
  };
  std::vector<Delivery> deliveries;
  m.vga.SetFrameListener([&](uint64_t n, const Frame&) {
    // The clock and the interrupt state are noted during the delivery, since both have moved on by
    // the time the run is over.
    deliveries.push_back({n, m.machine.Now(), m.machine.InInterrupt()});
  });
  m.machine.Run([] {
    // The handler is in place before the timer is sped up, so the fast ticks find it.
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(BusyTimer));
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);  // about 12 kHz
    // Low byte first, then high: a count of 100, which gives about 170 interrupts in a frame of
    // 17025 clocks.
    platform::Out8(pc::kPitCounter0Port, 100);
    platform::Out8(pc::kPitCounter0Port, 0);
    // 60000 clocks are about three and a half frames, enough for the three deliveries required
    // below.
    for (int i = 0; i < 60000; ++i) platform::Out8(0x80, 0);  // one clock each
  });
  ASSERT_GE(deliveries.size(), 3u);
  for (size_t i = 0; i < deliveries.size(); ++i) {
    const Delivery& d = deliveries[i];
    EXPECT_EQ(d.n, i);
    EXPECT_FALSE(d.inInterrupt) << "frame " << d.n;
    EXPECT_GE(d.at, RetraceTiming::RetraceStart(d.n)) << "frame " << d.n;
    // The call that reaches the retrace, and at most one timer interrupt in it.
    EXPECT_LE(d.at, RetraceTiming::RetraceStart(d.n) + 12) << "frame " << d.n;
  }
}

TEST(VgaFrames, ARetraceListenerHearsTheRetracesAFrameListenerIsShown) {
  MachineConfig config;
  config.dosCallCost = 3 * 17025;
  VgaMachine m(config);
  const auto program = [] {
    platform::BiosVideo(0x13);
    platform::WaitRetrace();
    platform::WaitRetrace();
  };
  m.machine.Run(program);  // nobody listens: nothing is delivered, nothing is owed later
  // Retraces are numbered from 0, so the count of those started is also the number of the next
  // one: after 5 of them, 0 to 4 are past and 5 is heard first.
  const uint64_t firstHeard = RetraceTiming::RetracesStartedBy(m.machine.Now());
  ASSERT_GE(firstHeard, 3u);
  std::vector<uint64_t> framed, heard;
  m.vga.SetFrameListener([&](uint64_t n, const Frame&) { framed.push_back(n); });
  m.vga.SetRetraceListener([&](uint64_t n) { heard.push_back(n); });
  // The clock runs on from the first run, so the numbers continue instead of starting again at 0.
  m.machine.Run(program);
  ASSERT_GE(heard.size(), 5u);
  EXPECT_EQ(heard, framed);
  for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], firstHeard + i) << "numbered from the listener's moment";
  EXPECT_EQ(heard.back() + 1, RetraceTiming::RetracesStartedBy(m.machine.Now()));
}

TEST(VgaFrames, AFrameThatRepeatsStillFollowsTheMaskAndTheMode) {
  VgaMachine m;
  std::vector<int> redAtOrigin;
  std::vector<int> widths;
  m.vga.SetFrameListener([&](uint64_t, const Frame& f) {
    redAtOrigin.push_back(f.Pixel(0, 0)[0]);
    widths.push_back(f.width);
  });
  m.machine.Run([] {
    platform::BiosVideo(0x13);
    SetColour(1, 63, 0, 0);
    platform::PokeByte(platform::MakeFar(vga::kGraphicsSegment, 0), 1);
    platform::WaitRetrace();
    platform::WaitRetrace();  // the same picture again
    // 1 masked with 0xFE is 0. Video memory and the DAC levels stay as they were, so a picture
    // reused on their account alone would still show red here.
    platform::Out8(vga::kPixelMaskPort, 0xFE);  // colour 1 shows as colour 0
    platform::WaitRetrace();
    platform::Out8(vga::kPixelMaskPort, 0xFF);
    platform::WaitRetrace();
    platform::BiosVideo(0x03);
    platform::WaitRetrace();
  });
  ASSERT_GE(redAtOrigin.size(), 5u);
  const size_t n = redAtOrigin.size();
  // The last five frames are those of the five waits: plain, repeated, masked, unmasked, text.
  // This range stops before the text frame, whose red is checked separately.
  EXPECT_EQ(std::vector<int>(redAtOrigin.end() - 5, redAtOrigin.end() - 1), (std::vector<int>{255, 255, 0, 255}));
  EXPECT_EQ(std::vector<int>(widths.end() - 5, widths.end()), (std::vector<int>{320, 320, 320, 320, 720}));
  EXPECT_EQ(redAtOrigin[n - 1], 0) << "a blank text screen";
}

}  // namespace
}  // namespace machine
