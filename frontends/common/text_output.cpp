#include "frontends/common/text_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/common/output_file.h"

namespace frontend {

TextOutput::~TextOutput() { Close(); }

std::string TextOutput::Open(const std::string& path, bool lineBuffered) {
  Close();
  path_ = OutputName(path);
  error_ = 0;
  std::string why;
  fd_ = OpenOutput(path, false, why);
  if (fd_ < 0) return "cannot write " + path_ + ": " + why;
  cookie_io_functions_t io{};
  io.write = &TextOutput::WriteOut;
  file_ = fopencookie(this, "w", io);
  if (!file_) {
    close(fd_);
    fd_ = -1;
    return "cannot write " + path_ + ": " + std::strerror(errno);
  }
  buffer_.resize(256 * 1024);
  std::setvbuf(file_, buffer_.data(), lineBuffered ? _IOLBF : _IOFBF, buffer_.size());
  return {};
}

ssize_t TextOutput::WriteOut(void* self, const char* data, size_t bytes) {
  TextOutput& out = *static_cast<TextOutput*>(self);
  if (out.error_ != 0) return -1;
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = write(out.fd_, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.error_ = n < 0 ? errno : ENOSPC;
      return done > 0 ? ssize_t(done) : -1;
    }
    done += size_t(n);
  }
  return ssize_t(done);
}

std::string TextOutput::Failure() const {
  if (error_ == 0) return {};
  return "cannot write " + path_ + ": " + std::strerror(error_);
}

std::string TextOutput::Close() {
  if (file_) std::fclose(file_);  // writes out the buffer through WriteOut
  file_ = nullptr;
  if (fd_ >= 0 && close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return Failure();
}

}  // namespace frontend
