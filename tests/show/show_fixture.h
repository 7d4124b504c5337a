// Small data files for whole-show runs: a module whose order list passes the
// four synchronisation points in under two seconds a round, and four small
// pictures with palettes of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace show_test {

struct FixturePicture {
  uint16_t width, height;
  std::vector<uint8_t> palette;  // 768 levels 0..63
  std::vector<uint8_t> pixels;
};

std::vector<uint8_t> FixtureModule();
std::vector<FixturePicture> FixturePictures();
std::vector<uint8_t> PictureFile(const std::vector<FixturePicture>& pictures);

// Writes brontile.mod and brontile.dat into a folder; false if it cannot.
bool WriteFixtureFiles(const std::string& folder, bool withModule, bool withPictures);

// A fresh folder holding the files named.
class FixtureFolder {
 public:
  FixtureFolder(bool withModule, bool withPictures);
  ~FixtureFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace show_test
