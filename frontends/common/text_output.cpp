/*
 * Puts a stdio stream on top of an OutputFile, so that callers can print to it while each flush
 * passes through WriteOut. WriteOut records the first error and where the last complete line
 * ended; Close uses both to trim a file whose write failed.
 */
#include "frontends/common/text_output.h"

#include <cerrno>
#include <cstring>

namespace frontend {

TextOutput::~TextOutput() { Close(); }

std::string TextOutput::Open(const std::string& path, bool lineBuffered) {
  Close();
  error_ = 0;
  wholeLines_ = 0;
  std::string why = out_.Open(path);
  if (!why.empty()) return "cannot write " + OutputName(path) + ": " + why;
  cookie_io_functions_t io{};
  io.write = &TextOutput::WriteOut;
  file_ = fopencookie(this, "w", io);
  if (!file_) {
    int error = errno;
    out_.RemoveIfCreated();
    out_.Close();
    return "cannot write " + out_.Name() + ": " + std::strerror(error);
  }
  buffer_.resize(256 * 1024);
  // The stream uses buffer_ until fclose, so the vector must not be resized or freed while file_
  // is open.
  std::setvbuf(file_, buffer_.data(), lineBuffered ? _IOLBF : _IOFBF, buffer_.size());
  return {};
}

ssize_t TextOutput::WriteOut(void* self, const char* data, size_t bytes) {
  TextOutput& text = *static_cast<TextOutput*>(self);
  if (text.error_ != 0) return -1;
  int64_t before = text.out_.Length();
  int error = text.out_.Append(data, bytes);
  // Measured by the file's growth, since a failing Append may still have written part of the data.
  size_t written = size_t(text.out_.Length() - before);
  // Searches backwards for the last newline that got out: with before at 100 and "ab\ncd" written,
  // i stops at 3 and wholeLines_ becomes 103.
  for (size_t i = written; i > 0; --i)
    if (data[i - 1] == '\n') {
      text.wholeLines_ = before + int64_t(i);
      break;
    }
  if (error == 0) return ssize_t(bytes);
  text.error_ = error;
  return written > 0 ? ssize_t(written) : -1;
}

std::string TextOutput::Failure() const {
  if (error_ == 0) return {};
  return "cannot write " + out_.Name() + ": " + std::strerror(error_);
}

std::string TextOutput::Close() {
  if (file_) std::fclose(file_);  // writes out the buffer through WriteOut
  file_ = nullptr;
  // Comes after fclose, whose last flush can itself fail, and before out_ is closed.
  if (error_ != 0 && out_.Rewritable()) out_.CutTo(wholeLines_);
  int error = out_.Close();
  if (error != 0 && error_ == 0) error_ = error;
  return Failure();
}

}  // namespace frontend
