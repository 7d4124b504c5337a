#include "frontends/common/text_output.h"

#include <cerrno>
#include <cstring>

namespace frontend {

TextOutput::~TextOutput() { Close(); }

std::string TextOutput::Open(const std::string& path) {
  Close();
  path_ = path;
  failure_.clear();
  file_ = std::fopen(path.c_str(), "we");
  if (!file_) return "cannot write " + path + ": " + std::strerror(errno);
  buffer_.resize(256 * 1024);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  return {};
}

std::string TextOutput::Failure() {
  if (failure_.empty() && file_ && std::ferror(file_)) {
    // stdio keeps no reason; writing the rest again gives it.
    std::clearerr(file_);
    int error = std::fflush(file_) != 0 ? errno : EIO;
    failure_ = "cannot write " + path_ + ": " + std::strerror(error);
  }
  return failure_;
}

std::string TextOutput::Close() {
  if (!file_) return failure_;
  Failure();
  int flushed = std::fflush(file_);
  int error = errno;
  if (std::fclose(file_) != 0 && flushed == 0) error = errno, flushed = -1;
  file_ = nullptr;
  if (flushed != 0 && failure_.empty()) failure_ = "cannot write " + path_ + ": " + std::strerror(error);
  return failure_;
}

}  // namespace frontend
