// A file written through a large buffer: writes at any position (a file
// format's header is rewritten at the end), the disk seeing blocks of
// 256 KiB, and the first failure kept with its reason. On ext4 the blocks
// ahead of the writes are reserved 4 MiB at a time (the file's size left as
// it is): the filesystem then allocates a few large pieces rather than each
// block as its write comes, a sixth of the writes' cost. Close gives back
// what was reserved past the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

class BlockFile {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  BlockFile() = default;
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Creates or empties the file; returns the reason it could not, empty on success.
  std::string Create(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }

  // As a stream's calls: each returns what a short count or -1 means there.
  int64_t Write(const void* data, int64_t bytes);
  int64_t Read(void* data, int64_t bytes);
  int64_t Seek(int64_t offset, int whence);
  int64_t Tell() const { return pos_; }
  int64_t Length() const { return length_; }

  // The bytes from the file's start up to the end of the furthest write
  // that reached the disk.
  int64_t OnDisk() const { return onDisk_; }
  // Straight to the disk, for mending a header after a failure: cuts the
  // file to length, or rewrites bytes that the disk already holds.
  bool CutTo(int64_t length);
  bool Overwrite(int64_t offset, const void* data, size_t bytes);

  // Writes out what the buffer holds and closes the file.
  void Close();
  // The reason of the first failed write or close, empty while none failed.
  const std::string& Failure() const { return failure_; }

 private:
  bool Flush();
  void Fail(int error);
  void ReserveUpTo(int64_t end);

  int fd_ = -1;
  std::vector<uint8_t> buffer_;
  int64_t bufferAt_ = 0;  // file offset of the buffer's first byte
  int64_t pos_ = 0;
  int64_t length_ = 0;
  int64_t onDisk_ = 0;
  bool reserving_ = false;  // on ext4, until a reservation fails
  int64_t reserved_ = 0;    // the bytes reserved from the file's start
  std::string failure_;
};

}  // namespace frontend
