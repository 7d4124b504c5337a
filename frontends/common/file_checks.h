// Checks of the files a run names, made before anything is written: an
// input must be a regular file (a FIFO would block the read forever), and
// no output may be an input or another output, whatever symbolic or hard
// links lead there.
#pragma once
#include <string>
#include <vector>

namespace frontend {

// Why the path cannot be read as a regular file, or empty when it can.
// Never blocks, whatever the path names.
std::string NotARegularFile(const std::string& path);

struct NamedFile {
  std::string role;  // how the user knows it: "the module", "--wav"
  std::string path;
};

// A message naming the first output that is the same file as an input or
// as an earlier output, or empty.
std::string OutputClash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace frontend
