// The checking readers on damaged files: truncated, or with random bytes
// changed. Each either reports an error or returns a structure that lies
// within the bytes it was given (run with the address sanitiser to catch
// any read outside them).
#include <gtest/gtest.h>

#include <random>

#include "tests/data/data_files.h"
#include "tests/data/module_reader.h"
#include "tests/data/picture_reader.h"

namespace datacheck {
namespace {

// Damaged copies of a file: cut at a random length, or with up to eight
// random bytes overwritten (most often in the first 1100, where the
// headers are).
std::vector<std::vector<uint8_t>> Damaged(const std::vector<uint8_t>& original, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> copy = original;
    if (i % 2 == 0) {
      copy.resize(random() % (original.size() + 1));
    } else {
      const int changes = 1 + int(random() % 8);
      for (int c = 0; c < changes; ++c) {
        const size_t span = random() % 4 ? std::min<size_t>(1100, copy.size()) : copy.size();
        copy[random() % span] = uint8_t(random());
      }
    }
    out.push_back(std::move(copy));
  }
  return out;
}

TEST(ReaderFuzzTest, ModuleReaderStaysInsideTheBytes) {
  for (const auto& bytes : Damaged(ReadFile(kModuleFile), 1500, 7)) {
    std::string error;
    const auto m = ReadModule(bytes, error);
    if (!m) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_LE(m->expectedSize, bytes.size());
    EXPECT_EQ(m->cells.size(), size_t(m->patternCount) * 64 * m->channels);
    for (const ModuleSample& s : m->samples) EXPECT_EQ(s.data.size(), s.length);
  }
}

TEST(ReaderFuzzTest, PictureReaderStaysInsideTheBytes) {
  for (const auto& bytes : Damaged(ReadFile(kPictureFile), 1500, 11)) {
    std::string error;
    const auto entries = ReadPictures(bytes, error);
    if (!entries) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    size_t total = 0;
    for (const PictureEntry& e : *entries) total += 778 + e.pixels.size();
    EXPECT_EQ(total, bytes.size());
    EXPECT_LE(entries->size(), 32u);
  }
}

}  // namespace
}  // namespace datacheck
