// The part of a module file that the check and the description read: its
// first bytes, up to the end of the patterns that any reading of its header
// asks for (and at least its first 4 KB, which tell what else a file may
// be), and its size from the file system. A large file is never read whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace module_info {

struct ModuleHead {
  std::vector<uint8_t> bytes;
  uint64_t fileSize = 0;
};

// From an open file, from its start; error: empty, or why it could not be read.
ModuleHead ReadModuleHead(int fd, std::string& error);
ModuleHead ReadModuleHead(const std::string& path, std::string& error);

}  // namespace module_info
