/*
 * Sets up and tears down the virtual PC behind the picture tests, and makes the pictures they use.
 * Palettes, pixels and whole file entries are computed from a size and a seed, so a test can write
 * a file and later recompute what a slot must hold. The machine works in its own scratch directory
 * and echoes its console, and on request its port trace, into memory streams that the accessors
 * flush before reading. A picture can also be put straight into a slot, without a file.
 */
#include "picture_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/far_memory.h"
#include "platform/hw/vga.h"
#include "platform/runtime.h"

namespace vga = platform::vga;

namespace pictures_test {

namespace {

machine::MachineConfig WithDirectory(machine::MachineConfig config, const std::string& dir) {
  config.currentDirectory = dir;
  return config;
}

// mkdtemp replaces the X's inside the string itself, so the pattern must be a writable local; what
// is returned is the finished name.
std::string MakeDirectory() {
  std::string pattern = ::testing::TempDir() + "pictures-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  return pattern;
}

}  // namespace

// The remainder keeps each level within 0..63, the range of a DAC component. Seed 1 gives 13, 20,
// 27 and so on.
std::vector<uint8_t> SeededPalette(uint8_t seed) {
  std::vector<uint8_t> p(768);
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7 + seed * 13) % 64);
  return p;
}

// i * 31 alone would repeat every 256 bytes; the i / 251 term breaks that. Byte 256 is seed + 1
// where byte 0 is seed, so pixels read from 256 bytes off do not compare equal.
std::vector<uint8_t> SeededPixels(uint16_t count, uint8_t seed) {
  std::vector<uint8_t> p(count);
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 31 + seed + i / 251);
  return p;
}

std::vector<uint8_t> EntryBytes(const Entry& e) {
  // The count keeps only 16 bits: a 256 x 257 entry is followed by 256 pixel bytes, not 65792.
  const uint16_t count = uint16_t(uint32_t(e.width) * e.height);
  // Ten header bytes, with width at offset 4 and height at 6, low byte first. The palette then
  // starts at 10 and the pixels at 778.
  std::vector<uint8_t> b = {'P', 'I', 'C', e.seed, uint8_t(e.width), uint8_t(e.width >> 8), uint8_t(e.height),
                            uint8_t(e.height >> 8), 0x5A, 0xA5};
  std::vector<uint8_t> palette = SeededPalette(e.seed);
  std::vector<uint8_t> pixels = SeededPixels(count, e.seed);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

std::vector<uint8_t> FileBytes(const std::vector<Entry>& entries) {
  std::vector<uint8_t> bytes;
  for (const Entry& e : entries) {
    std::vector<uint8_t> b = EntryBytes(e);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

PictureMachine::PictureMachine(machine::MachineConfig config)
    : directory_(MakeDirectory()), machine_(WithDirectory(std::move(config), directory_)), vga_(machine_) {
  pictures::PictureLibraryPowerOn();
  consoleStream_ = open_memstream(&console_, &consoleSize_);
  machine_.DosServices().SetConsoleEcho(consoleStream_);
}

// The machine lets go of both streams before they are closed, and the buffers are freed after
// fclose, which may still update them. Without StartTrace the trace pointers are null.
PictureMachine::~PictureMachine() {
  machine_.Bus().SetTrace(nullptr);
  machine_.DosServices().SetConsoleEcho(nullptr);
  std::fclose(consoleStream_);
  std::free(console_);
  if (traceStream_) std::fclose(traceStream_);
  std::free(trace_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

machine::ProgramResult PictureMachine::Run(const std::function<void()>& program) {
  return machine_.Run(platform::AsProgram(program));
}

std::string PictureMachine::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = directory_ + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  // An empty file is a case of its own: fwrite may not be given a null buffer.
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write; it can
  // also report a failure to flush.
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string PictureMachine::Console() {
  // console_ and consoleSize_ are only brought up to date by a flush.
  std::fflush(consoleStream_);
  return std::string(console_, consoleSize_);
}

void PictureMachine::StartTrace() {
  traceStream_ = open_memstream(&trace_, &traceSize_);
  machine_.Bus().SetTrace(traceStream_);
}

std::vector<std::string> PictureMachine::Trace() {
  std::fflush(traceStream_);
  std::vector<std::string> lines;
  std::istringstream in(std::string(trace_, traceSize_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void PictureMachine::FillScreen(uint8_t colour) {
  uint8_t* window = machine_.Memory().data() + machine::RealModeMemory::Linear(vga::kGraphicsSegment, 0);
  std::fill_n(window, 0x10000, colour);
}

void PlacePicture(uint8_t n, uint16_t w, uint16_t h, const std::function<uint8_t(uint16_t c, uint16_t r)>& pixel,
                  uint8_t after) {
  const uint32_t count = uint32_t(w) * h;
  // The 16 extra bytes make room for pixels that start at the next paragraph. With a block at
  // offset 8 they begin 8 bytes in and leave 8 spare at the end. The sum must fit 16 bits, so
  // count may be at most 65519.
  const uint16_t size = uint16_t(count + 16);
  platform::FarPtr block = platform::HeapGetMem(size);
  ASSERT_FALSE(platform::IsNull(block));
  pictures::PictureSlot& slot = pictures::SlotNumber(n);
  slot.width = w;
  slot.height = h;
  slot.block = block;
  slot.pixels = uint16_t(block.segment + 1);
  for (uint16_t i = 0; i < size; ++i) platform::PokeByte(platform::FarAdvance(block, i), after);
  for (uint16_t r = 0; r < h; ++r)
    for (uint16_t c = 0; c < w; ++c)
      platform::PokeByte(platform::MakeFar(slot.pixels, uint16_t(r * w + c)), pixel(c, r));
  // Past the block too, as far as a sampling one row out could reach.
  const uint32_t end = std::min<uint32_t>(count + 2u * w + 64, 0xFFFF);
  // For 320 x 200 this runs to offset 64704. It writes beyond the block, so it would overwrite a
  // block already standing there. The cap keeps the offset from wrapping to the picture's start.
  for (uint32_t i = count; i <= end; ++i) platform::PokeByte(platform::MakeFar(slot.pixels, uint16_t(i)), after);
  slot.loaded = 1;
}

}  // namespace pictures_test
