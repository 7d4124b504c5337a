/*
 * Builds the show's two data files in memory and writes them to a temporary folder that lives as
 * long as its FixtureFolder. The song goes through the module writer's encoder, and the pictures
 * are computed from formulas, so a test can call FixturePictures again and compare the screen with
 * the very pixels the show was given. Either file can be left out to test how the show copes
 * without it.
 */
#include "tests/show/show_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "player/effect.h"
#include "tools/module_writer/module_writer.h"

namespace show_test {

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test so that the file is closed even after a short write; a failed
  // flush at closing also counts as failure.
  return std::fclose(f) == 0 && written;
}

}  // namespace

// Orders 0..5 and 7 play pattern 0, order 6 pattern 1; each pattern breaks
// after its second row, pattern 1 to row 63 of the next, so order 7 plays
// only its row 63 and the song then starts again.
std::vector<uint8_t> FixtureModule() {
  using namespace player;
  constexpr uint16_t kWords = 16;
  module_writer::Module m;
  m.signature = "M.K.";
  module_writer::Sample sample;
  sample.words = kWords;
  sample.volume = 48;
  sample.loopLength = kWords;  // loops over the whole sample
  // One square wave: 16 bytes at +64, then 16 at -64, filling the 16 words.
  for (int i = 0; i < 2 * kWords; ++i) sample.data.push_back(uint8_t(i < kWords ? 0x40 : 0xC0));
  m.samples = {sample};
  m.songLength = 8;
  m.restart = 0x7F;
  const uint8_t orders[8] = {0, 0, 0, 0, 0, 0, 1, 0};
  std::copy(orders, orders + 8, m.orders.begin());
  m.At(0, 0, 0) = {1, 428};
  m.At(0, 1, 1) = {0, 0, kPatternBreak, 0x00};
  m.At(1, 0, 1) = {1, 214};
  // The break's row is written as decimal digits: 0x63 means 6 x 10 + 3 = row 63, not 99.
  m.At(1, 1, 2) = {0, 0, kPatternBreak, 0x63};
  return module_writer::Encode(m);
}

std::vector<FixturePicture> FixturePictures() {
  const uint16_t sizes[4][2] = {{40, 30}, {32, 24}, {48, 20}, {36, 28}};
  std::vector<FixturePicture> pictures;
  for (int p = 0; p < 4; ++p) {
    FixturePicture pic{sizes[p][0], sizes[p][1], std::vector<uint8_t>(768), {}};
    for (int k = 0; k < 256; ++k) {
      // Red is shifted by 16 levels per picture, so even colour 0 tells the palettes apart.
      pic.palette[3 * size_t(k)] = uint8_t((k + 16 * p) & 63);
      pic.palette[3 * size_t(k) + 1] = uint8_t((k >> 2) & 63);
      pic.palette[3 * size_t(k) + 2] = uint8_t(63 - ((k * (p + 1)) & 63));
    }
    // Pixels run from 1 to 255 and leave 0 to the background.
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(uint8_t(1 + ((x * 7 + y * 13 + p * 50) % 255)));
    pictures.push_back(std::move(pic));
  }
  return pictures;
}

std::vector<uint8_t> PictureFile(const std::vector<FixturePicture>& pictures) {
  std::vector<uint8_t> file;
  for (const FixturePicture& p : pictures) {
    // Width and height are little-endian words at bytes 4 and 6. With 768 palette bytes, the 40 x
    // 30 picture takes 10 + 768 + 1200 = 1978 bytes.
    const uint8_t head[10] = {0, 0, 0, 0, uint8_t(p.width), uint8_t(p.width >> 8), uint8_t(p.height),
                              uint8_t(p.height >> 8), 0, 0};
    file.insert(file.end(), head, head + 10);
    file.insert(file.end(), p.palette.begin(), p.palette.end());
    file.insert(file.end(), p.pixels.begin(), p.pixels.end());
  }
  return file;
}

bool WriteFixtureFiles(const std::string& folder, bool withModule, bool withPictures) {
  return (!withModule || WriteFile(folder + "/brontile.mod", FixtureModule())) &&
         (!withPictures || WriteFile(folder + "/brontile.dat", PictureFile(FixturePictures())));
}

FixtureFolder::FixtureFolder(bool withModule, bool withPictures) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/brontile-show-XXXXXX";
  path_ = mkdtemp(pattern);
  WriteFixtureFiles(path_, withModule, withPictures);
}

FixtureFolder::~FixtureFolder() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.message().c_str());
}

}  // namespace show_test
