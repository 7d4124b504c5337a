/*
 * Reads a whole file as raw bytes; an empty file gives an empty vector, one that cannot be opened
 * throws.
 */
#include "tests/data/data_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace datacheck {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace datacheck
