// An output written through a large buffer, for a file format whose header
// is rewritten at the end: the disk sees blocks of 256 KiB, and the first
// failure is kept with its reason. Each Write() is one record of the format
// (a FLAC frame, a run of WAV frames), so that after a failure the file can
// be cut back to the last record that reached the disk whole. On a stream
// (see OutputFile) rewrites of earlier bytes are left out: the header's first
// version stands, as a reader of a stream expects. On ext4 the blocks ahead
// of the writes are reserved 4 MiB at a time (the file's size left as it
// is): the filesystem then allocates a few large pieces rather than each
// block as its write comes, a sixth of the writes' cost. Close gives back
// what was reserved past the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/common/output_file.h"

namespace frontend {

class BlockFile {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  BlockFile() = default;
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Opens the output; returns the reason it could not, empty on success.
  std::string Open(const std::string& path);
  bool IsOpen() const { return out_.IsOpen(); }
  OutputFile& Output() { return out_; }
  const OutputFile& Output() const { return out_; }

  // As a stream's calls: each returns what a short count or -1 means there.
  int64_t Write(const void* data, int64_t bytes);
  int64_t Read(void* data, int64_t bytes);
  int64_t Seek(int64_t offset, int whence);
  int64_t Tell() const { return pos_; }
  int64_t Length() const { return length_; }

  // The bytes from the file's start that reached the disk, and those up to
  // the end of the last record that reached it whole.
  int64_t OnDisk() const { return out_.Length(); }
  int64_t WholeOnDisk() const { return wholeOnDisk_; }
  // Straight to the disk, for mending a file after a failure (regular files
  // only): cuts it to length, or rewrites bytes that the disk already holds.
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

  OutputFile out_;
  std::vector<uint8_t> buffer_;
  std::vector<int64_t> recordEnds_;  // where the buffer's records end
  int64_t bufferAt_ = 0;  // file offset of the buffer's first byte
  int64_t pos_ = 0;
  int64_t length_ = 0;
  int64_t wholeOnDisk_ = 0;
  bool reserving_ = false;  // on ext4, until a reservation fails
  int64_t reserved_ = 0;    // the bytes reserved from the file's start
  std::string failure_;
};

}  // namespace frontend
