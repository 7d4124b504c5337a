#include "frontends/common/block_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/common/output_file.h"

namespace frontend {

namespace {

constexpr int64_t kReserveBytes = 4 << 20;

// Where reserving ahead pays: ext4 allocates each block of a plain write on
// its own. (tmpfs, on the contrary, fills a reserved page before it is
// written, and the write costs more.)
bool ReservingPays(int fd) {
  struct stat file;
  struct statfs system;
  return fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && fstatfs(fd, &system) == 0 &&
         system.f_type == EXT4_SUPER_MAGIC;
}

}  // namespace

BlockFile::~BlockFile() { Close(); }

std::string BlockFile::Create(const std::string& path) {
  Close();
  failure_.clear();
  std::string why;
  fd_ = OpenOutput(path, true, why);
  if (fd_ < 0) return why;
  buffer_.reserve(kBlockBytes);
  bufferAt_ = pos_ = length_ = onDisk_ = 0;
  reserving_ = ReservingPays(fd_);
  reserved_ = 0;
  return {};
}

void BlockFile::Fail(int error) {
  if (failure_.empty()) failure_ = std::strerror(error);
}

// A reservation that fails (a full disk, say) ends reserving, what it got
// kept until Close: the writes then meet the failure themselves, and
// report it.
void BlockFile::ReserveUpTo(int64_t end) {
  while (reserving_ && reserved_ < end) {
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, reserved_, kReserveBytes) != 0) reserving_ = false;
    reserved_ += kReserveBytes;
  }
}

bool BlockFile::Flush() {
  ReserveUpTo(bufferAt_ + int64_t(buffer_.size()));
  const uint8_t* at = buffer_.data();
  size_t left = buffer_.size();
  int64_t offset = bufferAt_;
  while (left > 0 && failure_.empty()) {
    ssize_t n = pwrite(fd_, at, left, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    at += n;
    left -= size_t(n);
    offset += n;
    onDisk_ = std::max(onDisk_, offset);
  }
  buffer_.clear();
  return failure_.empty();
}

int64_t BlockFile::Write(const void* data, int64_t bytes) {
  if (fd_ < 0 || !failure_.empty()) return 0;
  // The buffer holds one run of consecutive bytes.
  if (!buffer_.empty() && pos_ != bufferAt_ + int64_t(buffer_.size()) && !Flush()) return 0;
  if (buffer_.empty()) bufferAt_ = pos_;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  buffer_.insert(buffer_.end(), p, p + bytes);
  pos_ += bytes;
  length_ = std::max(length_, pos_);
  if (buffer_.size() >= kBlockBytes && !Flush()) return 0;
  return bytes;
}

int64_t BlockFile::Read(void* data, int64_t bytes) {
  if (fd_ < 0 || !Flush()) return 0;
  ssize_t n = pread(fd_, data, size_t(bytes), pos_);
  if (n <= 0) return 0;
  pos_ += n;
  return n;
}

int64_t BlockFile::Seek(int64_t offset, int whence) {
  int64_t base = whence == SEEK_CUR ? pos_ : whence == SEEK_END ? length_ : 0;
  if (base + offset < 0) return -1;
  pos_ = base + offset;
  return pos_;
}

bool BlockFile::CutTo(int64_t length) {
  if (fd_ < 0 || length > onDisk_ || ftruncate(fd_, length) != 0) return false;
  onDisk_ = length;
  return true;
}

bool BlockFile::Overwrite(int64_t offset, const void* data, size_t bytes) {
  return fd_ >= 0 && offset + int64_t(bytes) <= onDisk_ && pwrite(fd_, data, bytes, offset) == ssize_t(bytes);
}

void BlockFile::Close() {
  if (fd_ < 0) return;
  Flush();
  // Cutting the file to its own size frees the blocks reserved past it (a
  // file that will not be cut keeps them; what it holds is whole).
  struct stat file;
  if (reserved_ > 0 && fstat(fd_, &file) == 0) ftruncate(fd_, file.st_size);
  reserving_ = false;
  reserved_ = 0;
  if (close(fd_) != 0) Fail(errno);
  fd_ = -1;
}

}  // namespace frontend
