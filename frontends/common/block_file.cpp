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

std::string BlockFile::Open(const std::string& path) {
  Close();
  failure_.clear();
  std::string why = out_.Open(path);
  if (!why.empty()) return why;
  buffer_.reserve(kBlockBytes);
  buffer_.clear();
  recordEnds_.clear();
  bufferAt_ = pos_ = length_ = wholeOnDisk_ = 0;
  reserving_ = ReservingPays(out_.Descriptor());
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
    if (fallocate(out_.Descriptor(), FALLOC_FL_KEEP_SIZE, reserved_, kReserveBytes) != 0) reserving_ = false;
    reserved_ += kReserveBytes;
  }
}

bool BlockFile::Flush() {
  // After a stop signal found a stream not taking bytes, the rest is dropped.
  if (buffer_.empty() || !failure_.empty() || out_.GaveUp()) {
    buffer_.clear();
    recordEnds_.clear();
    return failure_.empty();
  }
  ReserveUpTo(bufferAt_ + int64_t(buffer_.size()));
  const uint8_t* at = buffer_.data();
  int64_t offset = bufferAt_, end = bufferAt_ + int64_t(buffer_.size());
  // Bytes the output already holds are rewritten, where it can be.
  int64_t held = std::min(end, out_.Length());
  if (offset < held) {
    if (out_.Rewritable()) {
      int error = out_.Rewrite(offset, at, size_t(held - offset));
      if (error != 0) Fail(error);
    }
    at += held - offset;
    offset = held;
  }
  // A gap (never made by the formats here) is filled with zeros.
  static const uint8_t kZeros[4096] = {};
  while (failure_.empty() && !out_.GaveUp() && out_.Length() < offset) {
    int error = out_.Append(kZeros, size_t(std::min<int64_t>(offset - out_.Length(), sizeof kZeros)));
    if (error != 0) Fail(error);
  }
  if (failure_.empty() && offset < end) {
    int error = out_.Append(at, size_t(end - offset));
    if (error != 0) Fail(error);
  }
  for (int64_t recordEnd : recordEnds_)
    if (recordEnd <= out_.Length()) wholeOnDisk_ = std::max(wholeOnDisk_, recordEnd);
  buffer_.clear();
  recordEnds_.clear();
  return failure_.empty();
}

int64_t BlockFile::Write(const void* data, int64_t bytes) {
  if (!out_.IsOpen() || !failure_.empty()) return 0;
  // The buffer holds one run of consecutive bytes.
  if (!buffer_.empty() && pos_ != bufferAt_ + int64_t(buffer_.size()) && !Flush()) return 0;
  if (buffer_.empty()) bufferAt_ = pos_;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  buffer_.insert(buffer_.end(), p, p + bytes);
  pos_ += bytes;
  recordEnds_.push_back(pos_);
  length_ = std::max(length_, pos_);
  if (buffer_.size() >= kBlockBytes && !Flush()) return 0;
  return bytes;
}

// The formats here are written, never read back.
int64_t BlockFile::Read(void*, int64_t) { return 0; }

int64_t BlockFile::Seek(int64_t offset, int whence) {
  int64_t base = whence == SEEK_CUR ? pos_ : whence == SEEK_END ? length_ : 0;
  if (base + offset < 0) return -1;
  pos_ = base + offset;
  return pos_;
}

bool BlockFile::CutTo(int64_t length) {
  if (length > out_.Length() || out_.CutTo(length) != 0) return false;
  wholeOnDisk_ = std::min(wholeOnDisk_, length);
  return true;
}

bool BlockFile::Overwrite(int64_t offset, const void* data, size_t bytes) {
  return offset + int64_t(bytes) <= out_.Length() && out_.Rewrite(offset, data, bytes) == 0;
}

void BlockFile::Close() {
  if (!out_.IsOpen()) return;
  Flush();
  // Cutting the file to its own size frees the blocks reserved past it (a
  // file that will not be cut keeps them; what it holds is whole).
  struct stat file;
  if (reserved_ > 0 && fstat(out_.Descriptor(), &file) == 0) ftruncate(out_.Descriptor(), file.st_size);
  reserving_ = false;
  reserved_ = 0;
  int error = out_.Close();
  if (error != 0) Fail(error);
}

}  // namespace frontend
