// A virtual PC with the VGA for the picture library's tests: a scratch
// directory as the DOS current directory, picture files written into it,
// console output and the port trace kept for inspection.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"
#include "pictures/picture_store.h"
#include "platform/hw/vga.h"

namespace vga = platform::vga;

namespace pictures_test {

// One entry of a picture file; its palette and pixels follow from the seed.
struct Entry {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t seed = 1;
};

std::vector<uint8_t> SeededPalette(uint8_t seed);
std::vector<uint8_t> SeededPixels(uint16_t count, uint8_t seed);
// The entry's bytes as they stand in the file.
std::vector<uint8_t> EntryBytes(const Entry& e);
std::vector<uint8_t> FileBytes(const std::vector<Entry>& entries);

class PictureMachine {
 public:
  explicit PictureMachine(machine::MachineConfig config = {});
  ~PictureMachine();

  machine::ProgramResult Run(const std::function<void()>& program);

  std::string Directory() const { return directory_; }
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // Everything written to the console so far.
  std::string Console();
  // Starts keeping the port trace; Trace() returns it as lines.
  void StartTrace();
  std::vector<std::string> Trace();

  uint8_t Screen(uint16_t offset) { return machine_.Memory().Byte(vga::kGraphicsSegment, offset); }
  void FillScreen(uint8_t colour);
  machine::Pc& Machine() { return machine_; }
  machine::Vga& Vga() { return vga_; }

 private:
  std::string directory_;
  machine::Pc machine_;
  machine::Vga vga_;
  char* console_ = nullptr;
  size_t consoleSize_ = 0;
  std::FILE* consoleStream_ = nullptr;
  char* trace_ = nullptr;
  size_t traceSize_ = 0;
  std::FILE* traceStream_ = nullptr;
};

// Inside a program: puts a w x h picture into slot n as the loader would
// (a heap block, pixels from the paragraph after its first), pixel (c, r) =
// pixel(c, r), and fills the rest of the block and the bytes after it with
// `after`.
void PlacePicture(uint8_t n, uint16_t w, uint16_t h, const std::function<uint8_t(uint16_t c, uint16_t r)>& pixel,
                  uint8_t after = 0xEE);

}  // namespace pictures_test
