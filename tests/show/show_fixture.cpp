/*
 * Builds the show's two data files in memory and writes them to a temporary folder that lasts as
 * long as its FixtureFolder. The module is laid out byte by byte at fixed offsets, and the
 * pictures come from arithmetic, so a test can call FixturePictures again and compare the screen
 * with the same pixels and palettes.
 */
#include "tests/show/show_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace show_test {

namespace {

void PutWord(std::vector<uint8_t>& v, size_t at, uint16_t w) {  // big-endian, as modules store them
  v[at] = uint8_t(w >> 8);
  v[at + 1] = uint8_t(w);
}

// A cell is four bytes, with the sample number split between the first and third. Sample 1 with
// period 428 (0x1AC) becomes 01 AC 10 00. Period must fit in 12 bits and effect in 4, or they
// spill into the sample number.
void PutCell(std::vector<uint8_t>& v, int pattern, int row, int channel, uint8_t sample, uint16_t period,
             uint8_t effect, uint8_t param) {
  size_t at = 1084 + size_t(pattern) * 1024 + size_t(row) * 16 + size_t(channel) * 4;
  v[at] = uint8_t((sample & 0xF0) | (period >> 8));
  v[at + 1] = uint8_t(period);
  v[at + 2] = uint8_t((sample << 4) | effect);
  v[at + 3] = param;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // own result counts because buffered bytes may fail only then.
  return std::fclose(f) == 0 && written;
}

}  // namespace

// Orders 0..5 and 7 play pattern 0, order 6 pattern 1; each pattern breaks
// after its second row, pattern 1 to row 63 of the next, so order 7 plays
// only its row 63 and the song then starts again.
std::vector<uint8_t> FixtureModule() {
  constexpr int kPatterns = 2;
  constexpr uint16_t kWords = 16;
  // Header, two patterns and 32 sample bytes: 1084 + 2048 + 32 = 3164. Lengths inside the module
  // are in words, hence 2 * kWords.
  std::vector<uint8_t> m(1084 + kPatterns * 1024 + 2 * kWords, 0);
  PutWord(m, 20 + 22, kWords);
  m[20 + 25] = 48;              // volume
  PutWord(m, 20 + 28, kWords);  // loop over the whole sample
  m[950] = 8;
  m[951] = 0x7F;
  const uint8_t orders[8] = {0, 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 8; ++i) m[952 + size_t(i)] = orders[i];
  m[1080] = 'M', m[1081] = '.', m[1082] = 'K', m[1083] = '.';
  PutCell(m, 0, 0, 0, 1, 428, 0, 0);
  PutCell(m, 0, 1, 1, 0, 0, 0xD, 0x00);
  PutCell(m, 1, 0, 1, 1, 214, 0, 0);
  // The break parameter is read as two decimal digits, so 0x63 means row 63, not 99.
  PutCell(m, 1, 1, 2, 0, 0, 0xD, 0x63);
  // Samples are signed bytes, so this is a square wave between +64 and -64.
  for (int i = 0; i < 2 * kWords; ++i) m[1084 + kPatterns * 1024 + size_t(i)] = uint8_t(i < kWords ? 0x40 : 0xC0);
  return m;
}

std::vector<FixturePicture> FixturePictures() {
  const uint16_t sizes[4][2] = {{40, 30}, {32, 24}, {48, 20}, {36, 28}};
  std::vector<FixturePicture> pictures;
  for (int p = 0; p < 4; ++p) {
    FixturePicture pic{sizes[p][0], sizes[p][1], std::vector<uint8_t>(768), {}};
    for (int k = 0; k < 256; ++k) {
      pic.palette[3 * size_t(k)] = uint8_t((k + 16 * p) & 63);
      pic.palette[3 * size_t(k) + 1] = uint8_t((k >> 2) & 63);
      pic.palette[3 * size_t(k) + 2] = uint8_t(63 - ((k * (p + 1)) & 63));
    }
    // Pixels run from 1 to 255. Colour 0 is left for the screen around a picture, so the two can
    // be told apart.
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(uint8_t(1 + ((x * 7 + y * 13 + p * 50) % 255)));
    pictures.push_back(std::move(pic));
  }
  return pictures;
}

// Records follow one another without padding: a 10-byte head with width and height low byte first,
// 768 palette bytes, then the pixels. The first takes 10 + 768 + 40 * 30 = 1978 bytes.
std::vector<uint8_t> PictureFile(const std::vector<FixturePicture>& pictures) {
  std::vector<uint8_t> file;
  for (const FixturePicture& p : pictures) {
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
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/brontile-show-XXXXXX";
  path_ = mkdtemp(pattern);
  WriteFixtureFiles(path_, withModule, withPictures);
}

FixtureFolder::~FixtureFolder() {
  std::error_code error;
  // The error_code form does not throw on a file system error, which matters in a destructor; a
  // failure is only reported.
  std::filesystem::remove_all(path_, error);
  if (error) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.message().c_str());
}

}  // namespace show_test
