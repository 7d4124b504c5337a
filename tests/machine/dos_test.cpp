// DOS services as the program meets them: memory blocks, files, the PSP and
// its environment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "platform/platform.h"

namespace {

using machine::Pc;
using machine::MachineConfig;

TEST(DosMemory, RefusesMoreThanIsFreeAndGivesAFreedBlockBack) {
  MachineConfig config;
  config.dosFreeBytes = 100 * 1024;
  Pc m(config);
  m.Run([] {
    platform::DosResult tooBig = platform::DosAllocate(0x2000);  // 128 KB
    EXPECT_EQ(tooBig.error, platform::kDosInsufficientMemory);
    EXPECT_LT(tooBig.value, 0x2000);  // the largest block there is

    platform::DosResult a = platform::DosAllocate(0x1000);
    ASSERT_EQ(a.error, 0);
    platform::DosResult b = platform::DosAllocate(0x0400);
    ASSERT_EQ(b.error, 0);
    EXPECT_GE(b.value, a.value + 0x1000);                            // blocks do not overlap
    EXPECT_EQ(platform::DosAllocate(0x1000).error, platform::kDosInsufficientMemory);
    EXPECT_EQ(platform::DosRelease(a.value).error, 0);
    platform::DosResult again = platform::DosAllocate(0x1000);
    EXPECT_EQ(again.error, 0);
    EXPECT_EQ(again.value, a.value);
    EXPECT_EQ(platform::DosRelease(0x1234).error, platform::kDosInvalidBlock);
  });
}

// Three blocks of 0x100, 0x200 and 0x300 paragraphs from 0x1900 free ones:
// each block has a control paragraph in front, so they lie at 0, 0x101 and
// 0x302 from the first, and 0x12FD paragraphs stay free behind them at
// 0x603. A released block joins its free neighbours and takes back the
// control paragraphs between them.
TEST(DosMemory, ReleasedBlocksJoinTheirFreeNeighbours) {
  struct Case {
    const char* what;
    std::vector<int> released;  // blocks 0, 1, 2 in this order
    uint16_t largest;           // the largest free block afterwards
    uint16_t size, at;          // a block then allocated, and where it lies from the first block
  };
  for (const Case& c : {
           Case{"between two used blocks", {1}, 0x12FD, 0x200, 0x101},
           Case{"behind a free block", {0, 1}, 0x12FD, 0x301, 0},
           Case{"before a free block", {1, 0}, 0x12FD, 0x301, 0},
           Case{"before the free rest", {2}, 0x15FE, 0x15FE, 0x302},
           Case{"before a free block and the rest", {2, 1}, 0x17FF, 0x17FF, 0x101},
           Case{"between two free blocks", {0, 2, 1}, 0x1900, 0x1900, 0},
       }) {
    SCOPED_TRACE(c.what);
    MachineConfig config;
    config.dosFreeBytes = 0x1900 * 16;
    Pc m(config);
    m.Run([&] {
      uint16_t blocks[3];
      const uint16_t sizes[3] = {0x100, 0x200, 0x300};
      for (int i = 0; i < 3; ++i) {
        platform::DosResult r = platform::DosAllocate(sizes[i]);
        ASSERT_EQ(r.error, 0);
        blocks[i] = r.value;
      }
      EXPECT_EQ(blocks[1] - blocks[0], 0x101);
      EXPECT_EQ(blocks[2] - blocks[0], 0x302);
      for (int i : c.released) EXPECT_EQ(platform::DosRelease(blocks[i]).error, 0);
      platform::DosResult tooBig = platform::DosAllocate(0xFFFF);
      EXPECT_EQ(tooBig.error, platform::kDosInsufficientMemory);
      EXPECT_EQ(tooBig.value, c.largest);
      platform::DosResult fits = platform::DosAllocate(c.size);
      ASSERT_EQ(fits.error, 0);
      EXPECT_EQ(fits.value - blocks[0], c.at);
    });
  }
}

// The program's block (64 KB as loaded) changes size in place: it grows into
// the free memory behind it, and what it gives up joins that memory. Free:
// 0x1900 paragraphs behind the block's end and its control paragraph.
TEST(DosMemory, TheProgramsBlockGrowsAndShrinksInPlace) {
  struct Case {
    const char* what;
    uint16_t before;           // a block allocated first, or 0
    uint16_t size;             // the new size asked for
    uint16_t error, largest;   // the result, and the largest free block then
  };
  for (const Case& c : {
           Case{"grown into the free memory", 0, 0x1FFF, 0, 0x1900 - 0x0FFF},
           Case{"grown by all there is, control paragraph too", 0, 0x2901, 0, 0},
           Case{"grown past it", 0, 0x2902, platform::kDosInsufficientMemory, 0x1900},
           Case{"shrunk", 0, 0x0800, 0, 0x1900 + 0x0800},
           Case{"grown against a used block", 0x100, 0x1001, platform::kDosInsufficientMemory, 0x1900 - 0x101},
           Case{"shrunk before a used block", 0x100, 0x0F00, 0, 0x1900 - 0x101},
       }) {
    SCOPED_TRACE(c.what);
    MachineConfig config;
    config.dosFreeBytes = 0x1900 * 16;
    Pc m(config);
    m.Run([&] {
      const uint16_t psp = platform::DosGetPsp();
      uint16_t used = 0;
      if (c.before) used = platform::DosAllocate(c.before).value;
      platform::DosResult r = platform::DosResize(psp, c.size);
      EXPECT_EQ(r.error, c.error);
      if (r.error) {
        EXPECT_EQ(r.value, c.before ? 0x1000 : 0x2901) << "the largest size it can have";
      }
      EXPECT_EQ(platform::DosAllocate(0xFFFF).value, c.largest);
      if (c.before && c.size < 0x1000) {
        // The paragraphs given up lie between the block and the used one.
        platform::DosResult gap = platform::DosAllocate(uint16_t(0x1000 - c.size - 1));
        EXPECT_EQ(gap.error, 0);
        EXPECT_EQ(gap.value, psp + c.size + 1);
        EXPECT_EQ(used, psp + 0x1001);
      }
    });
  }
  Pc m{MachineConfig{}};
  m.Run([] { EXPECT_EQ(platform::DosResize(0x1234, 0x10).error, platform::kDosInvalidBlock); });
}

TEST(DosMemory, BlocksLieInConventionalMemoryAboveTheProgram) {
  Pc m{MachineConfig{}};
  m.Run([] {
    platform::DosResult block = platform::DosAllocate(0x1000);
    ASSERT_EQ(block.error, 0);
    EXPECT_GT(block.value, platform::DosGetPsp());
    EXPECT_LE(block.value + 0x1000, 0xA000);
  });
}

// Provides a host folder that tests make the machine's current directory, holding a 300-byte
// DATA.BIN. Byte i is i modulo 256, so a value read shows where it came from; the last one, at
// 299, is 43.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brontile-dos-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::FILE* f = std::fopen((dir_ + "/DATA.BIN").c_str(), "wb");
    for (int i = 0; i < 300; ++i) std::fputc(i & 0xFF, f);
    std::fclose(f);
  }
  void TearDown() override {
    std::remove((dir_ + "/DATA.BIN").c_str());
    // rmdir takes only an empty folder, so the file has to go first.
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(DosFiles, OpenErrorsCarryDosCodes) {
  MachineConfig config;
  config.currentDirectory = dir_;
  Pc m(config);
  m.Run([] {
    EXPECT_EQ(platform::DosOpen("MISSING.MOD", platform::kDosReadOnly).error, platform::kDosFileNotFound);
    EXPECT_EQ(platform::DosOpen("NODIR\\X.MOD", platform::kDosReadOnly).error, platform::kDosPathNotFound);
  });
}

TEST_F(DosFiles, ReadsSeeksAndShortReads) {
  MachineConfig config;
  config.currentDirectory = dir_;
  Pc m(config);
  m.Run([] {
    platform::DosResult open = platform::DosOpen("DATA.BIN", platform::kDosReadOnly);
    ASSERT_EQ(open.error, 0);
    platform::FarPtr buffer = platform::MakeFar(0x5000, 0);
    platform::DosSeekResult seek = platform::DosSeek(open.value, platform::kDosFromStart, 250);
    EXPECT_EQ(seek.error, 0);
    EXPECT_EQ(seek.position, 250u);
    platform::DosResult read = platform::DosRead(open.value, buffer, 100);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.value, 50);  // fewer bytes delivered: the count says so
    EXPECT_EQ(platform::PeekByte(buffer), 250);
    EXPECT_EQ(platform::PeekByte(platform::MakeFar(0x5000, 49)), 299 & 0xFF);
    EXPECT_EQ(platform::DosClose(open.value).error, 0);
    EXPECT_EQ(platform::DosClose(open.value).error, platform::kDosInvalidHandle);
  });
}

// A read wraps as a 16-bit offset does, inside its segment, and the address
// space wraps at 1 MiB: 16 bytes from 8 bytes before each wrap.
TEST_F(DosFiles, ReadsWrapAtTheSegmentsEndAndAt1MiB) {
  MachineConfig config;
  config.currentDirectory = dir_;
  Pc m(config);
  struct Case {
    platform::FarPtr buffer;
    uint32_t firstLinear, wrappedLinear;
  };
  const Case cases[] = {
      {platform::MakeFar(0x5000, 0xFFF8), 0x5FFF8, 0x50000},
      {platform::MakeFar(0xFFFF, 0x0008), 0xFFFF8, 0x00000},
  };
  for (const Case& c : cases) {
    m.Run([&] {
      platform::DosResult open = platform::DosOpen("DATA.BIN", platform::kDosReadOnly);
      ASSERT_EQ(open.error, 0);
      EXPECT_EQ(platform::DosRead(open.value, c.buffer, 16).value, 16);
      platform::DosClose(open.value);
    });
    const uint8_t* mem = m.Memory().data();
    for (uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(mem[c.firstLinear + i], i) << std::hex << c.firstLinear;
      EXPECT_EQ(mem[c.wrappedLinear + i], 8 + i) << std::hex << c.wrappedLinear;
    }
  }
}

TEST_F(DosFiles, TooManyOpenFiles) {
  MachineConfig config;
  config.currentDirectory = dir_;
  Pc m(config);
  m.Run([] {
    uint16_t last = 0;
    for (int i = 0; i < 15; ++i) last = platform::DosOpen("DATA.BIN", platform::kDosReadOnly).error;
    EXPECT_EQ(last, 0);
    EXPECT_EQ(platform::DosOpen("DATA.BIN", platform::kDosReadOnly).error, platform::kDosTooManyOpenFiles);
  });
}

TEST_F(DosFiles, ReadOnlyFileRefusesReadWriteOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens read-only files for writing";
  chmod((dir_ + "/DATA.BIN").c_str(), 0444);
  MachineConfig config;
  config.currentDirectory = dir_;
  Pc m(config);
  m.Run([] {
    EXPECT_EQ(platform::DosOpen("DATA.BIN", platform::kDosReadWrite).error, platform::kDosAccessDenied);
    EXPECT_EQ(platform::DosOpen("DATA.BIN", platform::kDosReadOnly).error, 0);
  });
}

TEST(DosEnvironment, PspPointsAtTheHostVariablesInOrder) {
  MachineConfig config;
  config.environment = {"PATH=C:\\DOS", "ULTRASND=240,1,1,11,5", "EMPTY="};
  Pc m(config);
  std::vector<std::string> seen;
  m.Run([&] {
    uint16_t psp = platform::DosGetPsp();
    uint16_t env = platform::PeekWord(platform::MakeFar(psp, 0x2C));
    uint16_t i = 0;
    while (platform::PeekByte(platform::MakeFar(env, i)) != 0) {
      std::string s;
      while (uint8_t c = platform::PeekByte(platform::MakeFar(env, i++))) s += char(c);
      seen.push_back(s);
    }
  });
  EXPECT_EQ(seen, config.environment);
}

TEST(DosEnvironment, HostEnvironmentReachesTheProgram) {
  // Has to be set before HostEnvironment is called; the 1 replaces a value that is already there.
  setenv("BRONTILE_TEST_VARIABLE", "42", 1);
  std::vector<std::string> env = machine::HostEnvironment();
  EXPECT_NE(std::find(env.begin(), env.end(), "BRONTILE_TEST_VARIABLE=42"), env.end());
}

}  // namespace
