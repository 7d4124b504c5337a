// The picture-file reader over many random files: sizes of every kind,
// truncations anywhere, random wanted flags. Each run must end as a plain
// walk over the file says: loaded, or the fatal error of the first entry
// that cannot be read or held, with every loaded picture inside its block.
#include <gtest/gtest.h>

#include <random>

#include "picture_machine.h"
#include "pictures/picture_store.h"
#include "platform/runtime.h"

namespace pictures_test {
namespace {

struct Expected {
  int exitCode = 0;
  std::vector<size_t> entryStart;  // per loaded slot, 0 = not loaded
};

Expected Walk(const std::vector<uint8_t>& file, const uint8_t (&wanted)[33]) {
  Expected e;
  e.entryStart.assign(33, 0);
  uint32_t heapUsed = 0;
  size_t pos = 0;
  for (int n = 1; pos < file.size(); ++n) {
    if (pos + 8 > file.size()) return e.exitCode = 100, e;
    const uint32_t w = file[pos + 4] | (file[pos + 5] << 8), h = file[pos + 6] | (file[pos + 7] << 8);
    const uint32_t count = (w * h) & 0xFFFF;
    if (n > 32) return e.exitCode = 201, e;
    if (wanted[n] == 1) {
      if (pos + 778 > file.size()) return e.exitCode = 100, e;
      const uint32_t block = (w * h + 16 + 7) & ~7u;
      if (w * h + 16 > 0xFFFF || heapUsed + block > 65520) return e.exitCode = 203, e;
      heapUsed += block;
      if (pos + 778 + count > file.size()) return e.exitCode = 100, e;
      e.entryStart[size_t(n)] = pos + 1;  // + 1 so that 0 means "not loaded"
    }
    pos += 778 + count;
  }
  return e;
}

TEST(PictureFileFuzz, RandomFilesEndAsAWalkOverThemSays) {
  std::mt19937 rng(20240517);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> file;
    const uint32_t entries = pick(10) == 0 ? 30 + pick(5) : pick(8);
    for (uint32_t k = 0; k < entries; ++k) {
      uint16_t w, h;
      switch (pick(10)) {
        case 0: w = uint16_t(pick(65536)), h = uint16_t(pick(3)); break;  // huge or empty
        case 1: w = uint16_t(200 + pick(120)), h = uint16_t(100 + pick(120)); break;
        case 2: w = 256, h = uint16_t(256 + pick(3)); break;  // products that wrap
        default: w = uint16_t(pick(40)), h = uint16_t(pick(40));
      }
      Entry e{w, h, uint8_t(rng())};
      std::vector<uint8_t> bytes = EntryBytes(e);
      for (size_t i = 0; i < 4; ++i) bytes[i] = uint8_t(rng());
      file.insert(file.end(), bytes.begin(), bytes.end());
    }
    if (!file.empty() && pick(3) == 0) file.resize(pick(uint32_t(file.size())));
    if (pick(8) == 0)
      for (uint32_t i = pick(12); i > 0; --i) file.push_back(uint8_t(rng()));
    uint8_t wanted[33] = {};
    for (int n = 1; n <= 32; ++n) wanted[n] = uint8_t(pick(4) == 0 ? 2 : pick(2));

    PictureMachine m;
    m.WriteFile("fuzz.dat", file);
    uint32_t heapStart = 0;
    machine::ProgramResult r = m.Run([&] {
      heapStart = platform::HeapNext();
      for (int n = 1; n <= 32; ++n) pictures::SlotNumber(uint16_t(n)).wanted = wanted[n];
      pictures::LoadPictures("fuzz.dat");
    });
    const Expected expected = Walk(file, wanted);
    ASSERT_EQ(r.exitCode, expected.exitCode) << m.Console();
    const uint8_t* memory = m.Machine().Memory().data();
    const uint32_t heapTop = platform::HeapNext();
    // Blocks are handed out in slot order: each ends where the next begins.
    std::vector<uint32_t> blockStarts;
    for (const pictures::PictureSlot& s : pictures::pictureSlots)
      if (s.block.segment != 0) blockStarts.push_back((uint32_t(s.block.segment) << 4) + s.block.offset);
    blockStarts.push_back(heapTop);
    size_t next = 1;
    for (int n = 1; n <= 32; ++n) {
      const pictures::PictureSlot& s = pictures::pictureSlots[n - 1];
      if (expected.entryStart[size_t(n)] == 0) {
        ASSERT_EQ(s.loaded, 0) << n;
        // A fatal error may leave its own slot half filled; nothing else is touched.
        if (expected.exitCode == 0) {
          ASSERT_EQ(s.block.segment, 0) << n;
        }
        next += s.block.segment != 0;
        continue;
      }
      const size_t at = expected.entryStart[size_t(n)] - 1;
      const uint32_t count = uint32_t(s.width) * s.height;
      ASSERT_EQ(s.loaded, 1) << n;
      ASSERT_TRUE(std::equal(s.palette, s.palette + 768, file.begin() + long(at + 10))) << n;
      const uint32_t pixels = uint32_t(s.pixels) << 4;
      ASSERT_GE(blockStarts[next - 1], heapStart);
      ASSERT_LE(pixels + count, blockStarts[next]) << n << ": pixels pass the block's end";
      ++next;
      ASSERT_TRUE(std::equal(memory + pixels, memory + pixels + count, file.begin() + long(at + 778))) << n;
    }
  }
}

}  // namespace
}  // namespace pictures_test
