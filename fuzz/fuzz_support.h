// What the fuzz targets share: a file that the emulated DOS opens but that
// lives in memory only (nothing is left in the temporary folder, whatever
// ends the process), a module image placed in a DOS block, and the bound
// that keeps a module's declared samples near what the input holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/far_memory.h"

namespace fuzz {

class MemoryFile {
 public:
  MemoryFile();
  // Replaces the file's content.
  void Fill(const uint8_t* data, size_t size);
  // The folder to give the machine as its current directory, and the file's
  // DOS name in it.
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }

 private:
  int fd_;
  std::string folder_ = "/proc/self/fd";
  std::string name_;
};

// The process's one memory file.
MemoryFile& SharedFile();

// Copies bytes into a new DOS block on the current machine; a null pointer
// segment when DOS refuses the block.
platform::FarPtr PlaceImage(const uint8_t* data, size_t size);

// The loader reads every sample's declared length, however little the file
// holds, and uploads it byte by byte: a few header bytes can ask for 2 MB.
// Shortens the declared sample lengths (in place, in the same layout the
// loader decides on) so that they reach at most `slack` bytes past the end
// of the input. Returns whether the samples lie wholly inside the input.
bool BoundSamples(std::vector<uint8_t>& module, size_t slack);

}  // namespace fuzz
