// The picture store: start-up, and the picture file read into the wanted slots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "machine/vga/retrace_timing.h"
#include "picture_machine.h"
#include "pictures/picture_store.h"
#include "platform/far_memory.h"
#include "platform/hw/vga.h"
#include "platform/runtime.h"

namespace vga = platform::vga;

namespace pictures_test {
namespace {

using machine::RealModeMemory;
using pictures::LoadPictures;
using pictures::PictureSlot;
using pictures::SlotNumber;

// Different segment:offset pairs can name the same byte, so blocks are compared by linear address.
uint32_t LinearOf(platform::FarPtr p) { return RealModeMemory::Linear(p.segment, p.offset); }

// The `wanted` flag is left out, since a slot may be wanted and still stay unloaded when the file
// ends before its entry.
void ExpectUnloaded(const PictureSlot& s, int n) {
  SCOPED_TRACE(n);
  EXPECT_EQ(s.loaded, 0);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.block.segment, 0);
  EXPECT_TRUE(std::all_of(s.palette, s.palette + 768, [](uint8_t v) { return v == 0; }));
}

// The slot holds the entry's size, palette and pixels, all inside its block.
void ExpectLoaded(PictureMachine& m, const PictureSlot& s, const Entry& e, uint32_t blockBytes) {
  SCOPED_TRACE(std::to_string(e.width) + "x" + std::to_string(e.height));
  EXPECT_EQ(s.loaded, 1);
  EXPECT_EQ(s.width, e.width);
  EXPECT_EQ(s.height, e.height);
  std::vector<uint8_t> palette = SeededPalette(e.seed);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), s.palette));
  const uint16_t count = uint16_t(e.width * e.height);
  // Pixels start at offset 0 of the paragraph after the block's segment. For a block at 2000:0008
  // that is 2001:0000, 8 bytes into the block.
  EXPECT_EQ(s.pixels, s.block.segment + 1);
  const uint32_t first = RealModeMemory::Linear(s.pixels, 0);
  // blockBytes is the distance the caller measured to the next block, so this catches pixels that
  // would run into a neighbour.
  EXPECT_LE(first + count, LinearOf(s.block) + blockBytes) << "pixels pass the block's end";
  std::vector<uint8_t> pixels = SeededPixels(count, e.seed);
  const uint8_t* memory = m.Machine().Memory().data();
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), memory + first));
}

TEST(LoadPictures, LoadsExactlyTheWantedEntriesEachInsideItsOwnBlock) {
  PictureMachine m;
  // Pixel counts of every remainder modulo 8, so blocks start at both halves
  // of a paragraph; entries 2 and 7 are skipped (one not wanted, one with
  // `wanted` 2), entry 10 is past the last wanted one.
  const std::vector<Entry> entries = {{8, 4, 1},  {3, 3, 2},  {5, 2, 3},  {1, 11, 4}, {4, 3, 5},
                                      {13, 1, 6}, {2, 7, 7},  {3, 5, 8},  {0, 9, 9},  {7, 7, 10}};
  m.WriteFile("pics.dat", FileBytes(entries));
  const int wanted[] = {1, 3, 4, 5, 6, 8, 9};
  uint32_t heapBefore = 0, dosBefore = 0;
  machine::ProgramResult r = m.Run([&] {
    // Both figures are taken inside the program and before the load, so that the differences
    // afterwards are due to LoadPictures alone.
    heapBefore = platform::HeapFree();
    dosBefore = m.Machine().DosServices().FreeParagraphs();
    for (int n : wanted) SlotNumber(uint16_t(n)).wanted = 1;
    SlotNumber(7).wanted = 2;
    LoadPictures("pics.dat");
  });
  ASSERT_EQ(r.exitCode, 0) << m.Console();
  const uint32_t heapAfter = platform::HeapFree();
  // Each block reaches to the next one's start; the last to the heap's top.
  std::vector<int> loaded(std::begin(wanted), std::end(wanted));
  for (size_t i = 0; i < loaded.size(); ++i) {
    const PictureSlot& s = pictures::pictureSlots[loaded[i] - 1];
    // The last block has no successor. Its end is the first block's start plus all the heap the
    // load used up, which holds because the blocks lie one after another.
    uint32_t end = i + 1 < loaded.size() ? LinearOf(pictures::pictureSlots[loaded[i + 1] - 1].block)
                                         : LinearOf(pictures::pictureSlots[loaded[0] - 1].block) + heapBefore - heapAfter;
    ExpectLoaded(m, s, entries[size_t(loaded[i] - 1)], end - LinearOf(s.block));
  }
  for (int n : {2, 7, 10}) ExpectUnloaded(pictures::pictureSlots[n - 1], n);
  // The loader must leave a `wanted` value other than 1 as it found it, and not only skip the
  // entry.
  EXPECT_EQ(pictures::pictureSlots[6].wanted, 2);
  // The file is closed and the transfer block given back.
  EXPECT_EQ(m.Machine().DosServices().OpenFileCount(), 0);
  EXPECT_EQ(m.Machine().DosServices().FreeParagraphs(), dosBefore);
}

TEST(LoadPictures, EndsQuietlyWhereThereIsNothingMoreToLoad) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int> wanted;
  };
  std::vector<uint8_t> truncatedLast = FileBytes({{4, 4, 1}, {10, 10, 2}});
  // The second entry has 778 + 100 bytes; dropping 50 cuts it inside its pixels, past the header
  // and palette.
  truncatedLast.resize(truncatedLast.size() - 50);
  const Case cases[] = {
      {"empty file", {}, {1, 2}},
      {"truncated last entry, not wanted", truncatedLast, {1}},
      {"wanted slots past the file's end", FileBytes({{4, 4, 1}}), {1, 2, 32}},
      {"a wanted picture of width 0", FileBytes({{0, 5, 1}}), {1}},
  };
  // The slots are global and outlive each machine. The checks after the loop read what the last
  // case left, so the width-0 case must stay last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureMachine m;
    m.WriteFile("p.dat", c.bytes);
    machine::ProgramResult r = m.Run([&] {
      for (int n : c.wanted) SlotNumber(uint16_t(n)).wanted = 1;
      LoadPictures("p.dat");
    });
    EXPECT_EQ(r.exitCode, 0) << m.Console();
    EXPECT_EQ(m.Machine().DosServices().OpenFileCount(), 0);
    // Slot 1 is left out because it differs between cases: the empty file leaves it unloaded, the
    // others load it.
    for (int n = 2; n <= 32; ++n) ExpectUnloaded(pictures::pictureSlots[n - 1], n);
  }
  // The width-0 picture loaded: a block, no pixel bytes.
  EXPECT_EQ(pictures::pictureSlots[0].loaded, 1);
  EXPECT_EQ(pictures::pictureSlots[0].height, 5);
}

TEST(LoadPictures, BadFilesAreFatalWithTheirErrorNumbers) {
  struct Case {
    const char* what;
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int> wanted;
    int code;
  };
  // The vector is taken by value, so the caller's bytes stay whole. `drop` may not exceed the
  // size, or the subtraction wraps.
  auto cut = [](std::vector<uint8_t> b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
  };
  // One entry more than there are slots. None is wanted, so the error must come from the entry's
  // number alone.
  std::vector<Entry> many(33, Entry{1, 1, 3});
  std::vector<uint8_t> shortStart = FileBytes({{2, 2, 1}});
  shortStart.insert(shortStart.end(), {1, 2, 3, 4, 5, 6, 7});  // 7 bytes: the height read comes up short
  // The sizes sit at the limits. 256 x 257 is 65792, of which EntryBytes writes 256 bytes; the cut
  // removes those, so 203 must come before any pixel is read. 65526 + 10 is 65536, which is 0 in
  // 16 bits. 65505 + 16 is 65521, one more than the 65520 bytes of heap the fuzz test counts with.
  // 200 x 200 and 160 x 160 need 40016 + 25616 = 65632 bytes, so the first fits and the second
  // does not. Cutting 16 + 1 bytes removes all pixels and one palette byte.
  const Case cases[] = {
      {"missing file", "none.dat", {}, {}, 2},
      {"missing directory", "nowhere/p.dat", {}, {}, 3},
      {"wanted entry short of pixels", "p.dat", cut(FileBytes({{4, 4, 1}, {10, 10, 2}}), 1), {2}, 100},
      {"wanted entry short of palette", "p.dat", cut(FileBytes({{4, 4, 1}}), 16 + 1), {1}, 100},
      {"under 8 bytes at an entry's start", "p.dat", shortStart, {}, 100},
      {"a 33rd entry", "p.dat", FileBytes(many), {}, 201},
      {"more than 64 KB of pixels", "p.dat", cut(FileBytes({{256, 257, 1}}), 256), {1}, 203},
      {"a request of count + 10 that would wrap", "p.dat", cut(FileBytes({{65526, 1, 1}}), 65526), {1}, 203},
      {"a picture larger than the heap", "p.dat", FileBytes({{65505, 1, 1}}), {1}, 203},
      {"pictures that together pass the heap", "p.dat", FileBytes({{200, 200, 1}, {160, 160, 2}}), {1, 2}, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureMachine m;
    // The two missing-file cases get an empty scratch directory.
    if (std::string(c.name) == "p.dat") m.WriteFile("p.dat", c.bytes);
    machine::ProgramResult r = m.Run([&] {
      for (int n : c.wanted) SlotNumber(uint16_t(n)).wanted = 1;
      LoadPictures(c.name);
    });
    EXPECT_EQ(r.exitCode, c.code);
    char report[32];
    // The number is padded to three digits, so code 2 reads 002. The text stops after the segment,
    // leaving the offset of the failing code unchecked.
    std::snprintf(report, sizeof report, "Runtime error %03d at 0003:", c.code);
    EXPECT_NE(m.Console().find(report), std::string::npos) << m.Console();
  }
}

// Only the 79-character name exists on disk, so the longer name can open it only if the loader
// drops everything after the 79th character.
TEST(LoadPictures, NamesAreCutTo79Characters) {
  PictureMachine m;
  const std::string name79(79, 'p');
  m.WriteFile(name79, FileBytes({{2, 2, 5}}));
  machine::ProgramResult r = m.Run([&] {
    SlotNumber(1).wanted = 1;
    LoadPictures((name79 + "-and-more").c_str());
  });
  EXPECT_EQ(r.exitCode, 0) << m.Console();
  EXPECT_EQ(pictures::pictureSlots[0].loaded, 1);
}

TEST(LoadPictures, AWriteProtectedFileLoads) {
  PictureMachine m;
  std::string path = m.WriteFile("p.dat", FileBytes({{3, 3, 4}}));
  chmod(path.c_str(), 0444);
  // Root ignores permission bits; the immutable flag stops even root writing.
  int fd = open(path.c_str(), O_RDONLY);
  int flags = FS_IMMUTABLE_FL;
  bool immutable = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  // Tries the very thing that must be impossible. If the file still opens for writing, a loader
  // that asks for write access would pass unnoticed, so the test is skipped.
  int probe = open(path.c_str(), O_RDWR);
  if (probe >= 0) {
    close(probe);
    if (fd >= 0) close(fd);
    GTEST_SKIP() << "cannot write-protect a file here";
  }
  machine::ProgramResult r = m.Run([&] {
    SlotNumber(1).wanted = 1;
    LoadPictures("p.dat");
  });
  // The flag has to go before the machine is destroyed: an immutable file cannot be deleted, and
  // the destructor ignores errors, so the scratch directory would silently stay behind.
  if (immutable) {
    flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
  EXPECT_EQ(r.exitCode, 0) << m.Console();
  EXPECT_EQ(pictures::pictureSlots[0].loaded, 1);
}

TEST(PictureLibraryInit, ShowsTheBannerThenClearsTheFlagsOverSixtyFourRetraces) {
  PictureMachine m;
  // The banner is on the text screen before the first retrace of the pause.
  // Due at every call until it has seen the banner.
  struct BannerWatch : machine::TimedDevice {
    machine::Machine* machine;
    machine::Clocks seenAt = kNever;
    machine::Clocks NextNeed() const override { return seenAt == kNever ? 0 : kNever; }
    void OnTime(machine::Clocks now) override {
      // A text cell holds its character in the first byte, so offset 0 is the top left character,
      // where the banner's first letter appears.
      if (machine->Memory().Byte(vga::kTextSegment, 0) == 'b') seenAt = now;
    }
  } watch;
  watch.machine = &m.Machine();
  m.Machine().AddTimedDevice(&watch, machine::TimedDevice::Moment::kForeground);
  uint64_t first = 0, last = 0;
  machine::ProgramResult r = m.Run([&] {
    // Sets both flags in every slot so that clearing them shows, and gives each width its own
    // value to prove that the rest of the slot is not wiped.
    for (int n = 1; n <= 32; ++n) {
      SlotNumber(uint16_t(n)).wanted = 1;
      SlotNumber(uint16_t(n)).loaded = 1;
      SlotNumber(uint16_t(n)).width = uint16_t(n);
    }
    first = machine::RetraceTiming::RetracesStartedBy(m.Machine().Now());
    pictures::PictureLibraryInit();
    last = machine::RetraceTiming::RetracesStartedBy(m.Machine().Now());
  });
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(m.Console().find("brontile picture library 2.0"), std::string::npos);
  // Retraces count from 0, so number `first` is the next one to start after the call begins.
  EXPECT_LT(watch.seenAt, machine::RetraceTiming::RetraceStart(first));
  EXPECT_EQ(last - first, 64u);
  for (int n = 1; n <= 32; ++n) {
    EXPECT_EQ(pictures::pictureSlots[n - 1].wanted, 0);
    EXPECT_EQ(pictures::pictureSlots[n - 1].loaded, 0);
    EXPECT_EQ(pictures::pictureSlots[n - 1].width, n) << "other fields stay";
  }
}

}  // namespace
}  // namespace pictures_test
