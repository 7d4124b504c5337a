// A text file written through stdio (the port trace, the show's events),
// with a large buffer and its writes checked: Failure() tells, as soon as a
// write has failed, which file and why.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace frontend {

class TextOutput {
 public:
  TextOutput() = default;
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Returns an error message, empty on success.
  std::string Open(const std::string& path);
  std::FILE* Stream() const { return file_; }
  // "cannot write PATH: reason" once a write has failed, else empty.
  std::string Failure();
  // Writes out the buffer and closes; returns Failure() then.
  std::string Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string failure_;
};

}  // namespace frontend
