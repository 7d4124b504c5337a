// A text file written through stdio (the port trace, the show's events),
// with a large buffer and its writes checked: the stream's writes go
// through this class, which keeps the first failure's reason, and
// Failure() tells as soon as one has failed which file and why. A regular
// file whose write failed (a full disk) is cut back to its last whole line.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/common/output_file.h"

namespace frontend {

class TextOutput {
 public:
  TextOutput() = default;
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // "-" is standard output. lineBuffered: each line leaves as it is
  // written, for a reader following a live run. Returns an error message,
  // empty on success.
  std::string Open(const std::string& path, bool lineBuffered = false);
  std::FILE* Stream() const { return file_; }
  // "cannot write PATH: reason" once a write has failed, else empty.
  std::string Failure() const;
  // Writes out the buffer and closes; returns Failure() then.
  std::string Close();

 private:
  static ssize_t WriteOut(void* self, const char* data, size_t bytes);

  OutputFile out_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  int64_t wholeLines_ = 0;  // bytes up to the end of the last whole line written
  // errno of the first failed write or close.
  int error_ = 0;
};

}  // namespace frontend
