// A file a run writes, opened the same way for every output. "-" is
// standard output. Opening never waits: a FIFO that no program reads is
// refused at once. What was opened is known by its identity (device and
// inode), so that the run removes or cuts only a regular file it made
// itself, never a device, a FIFO, a link or a file that was there before.
// A regular file named by path is locked while it is written, so that a
// second run into it is refused instead of mixing its bytes in.
//
// Writes go on from where the output is: a regular standard output opened
// with >> or past its start keeps what it held, and only a regular file
// not opened for appending has its earlier bytes rewritten (a header whose
// sizes are known at the end). Anything else is a stream, written in order;
// a reader that is slow is waited for, and a stop signal ends the wait.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace frontend {

// How messages name the output: "standard output" for "-".
std::string OutputName(const std::string& path);

// What a file is, for a message: "a FIFO", "a pipe", "a terminal", ...
std::string KindOf(const struct stat& st, int fd);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens (and empties, if a regular file already there) the output;
  // returns why it cannot be written, empty on success.
  std::string Open(const std::string& path);
  // Makes a new regular file that was not there (no link followed); why not,
  // or empty.
  std::string Create(const std::string& path);
  // Makes a new regular file stem + suffix, or when that is taken the first
  // of stem-2 + suffix to stem-last + suffix that is not (no link followed,
  // nothing overwritten); a message saying why not, or empty.
  std::string CreateNumbered(const std::string& stem, const std::string& suffix, int last);
  // Makes a new regular file named prefix, a part of its own, and suffix.
  std::string CreateTemporary(const std::string& prefix, const std::string& suffix);
  // Takes a descriptor of this run's own (a pipe to a child) as a stream.
  std::string Adopt(int fd, const std::string& name);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  const struct stat& Status() const { return status_; }
  // For the file system's own calls (reserving blocks); -1 when closed.
  int Descriptor() const { return fd_; }

  bool Regular() const { return S_ISREG(status_.st_mode); }
  // A regular file whose earlier bytes can be written again.
  bool Rewritable() const { return Regular() && !append_; }
  // This run made the file.
  bool Created() const { return created_; }
  // Bytes written so far, in order.
  int64_t Length() const { return length_; }
  // A stop signal came while the output was not taking bytes: the rest of
  // the run's bytes for it are dropped, as the run is ending.
  bool GaveUp() const { return gaveUp_; }

  // Writes all the bytes after those written so far. Returns 0, or the
  // errno of the failure.
  int Append(const void* data, size_t bytes);
  // Rewrites bytes at `offset` from this run's first byte; Rewritable() only.
  int Rewrite(int64_t offset, const void* data, size_t bytes);
  // Cuts this run's bytes to `length`; Regular() only.
  int CutTo(int64_t length);

  // Removes the file if this run made it and its path still names it
  // (after Close() too).
  void RemoveIfCreated();
  // Returns 0, or the errno of a failed close.
  int Close();

 private:
  std::string Finish(int fd, bool created);
  int Wait();

  int fd_ = -1;
  std::string path_, name_;
  struct stat status_ {};
  bool created_ = false;
  bool append_ = false;
  bool gaveUp_ = false;
  int64_t start_ = 0;   // the file's offset where this run's bytes begin
  int64_t length_ = 0;
};

}  // namespace frontend
