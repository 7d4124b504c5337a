// Runs a front end as a user would: its own folder, environment, standard
// input from /dev/null, its output kept, a time limit, and something done
// to it while it runs (a signal).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frontend_test {

// What the program's standard output is, besides a file named in stdoutTo:
// closed, a pipe whose reader has gone, a pipe (also one set non-blocking,
// as another program may leave it) whose bytes end up in Outcome::out, or
// the descriptor in Program::stdoutFd.
enum class StandardOutput { kKept, kClosed, kReaderGone, kPipe, kNonBlockingPipe, kDescriptor };

struct Program {
  std::vector<std::string> argv;
  std::string folder;            // the working folder; empty: this one
  std::vector<std::string> env;  // "NAME=value" sets, "NAME" removes; the last for a name counts
  std::string stdoutTo;           // a file for standard output; empty: kept in Outcome::out
  StandardOutput stdoutIs = StandardOutput::kKept;  // or closed, or a pipe whose reader has gone...
  int stdoutFd = -1;              // with kDescriptor: a file opened with >>, or left at its end
  bool ownProcessGroup = false;   // in a group of its own, as a terminal's job: kill(-pid) reaches it all
  int timeoutSeconds = 120;
  std::function<void(pid_t)> whileRunning;  // called once, right after the start
};

struct Outcome {
  int exitCode = -1;  // 128 + N after signal N, -1 when the time ran out
  std::string out, err;
};

Outcome Run(const Program& program);

// Waits until the file holds at least `bytes` bytes; false after `seconds`.
bool WaitForSize(const std::string& path, uint64_t bytes, int seconds);
// Waits until process pid has the file at path open; false after `seconds`.
bool WaitForOpenFile(pid_t pid, const std::string& path, int seconds);
// Waits until the pipe or FIFO whose end is fd holds all it can (its writer
// then waits for a reader); false after `seconds`.
bool WaitForFullPipe(int fd, int seconds);
// Whether a process is there (a zombie counts as gone).
bool ProcessExists(pid_t pid);

// argv run under "ulimit OPTION VALUE" (-v kilobytes, -n descriptors).
std::vector<std::string> WithLimit(const std::string& option, int value, const std::vector<std::string>& argv);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes, bool executable = false);

// A fresh temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A 1 MB file system of its own (tmpfs) in a temporary folder, where
// mounting is allowed: a disk that fills up during a run.
class SmallDisk {
 public:
  SmallDisk();
  ~SmallDisk();
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  bool mounted_ = false;
};

// An ext4 file system of its own, of 4 KiB blocks, on a loop device in a
// temporary folder, where mkfs.ext4 and loop mounts are at hand.
class Ext4Disk {
 public:
  explicit Ext4Disk(int megabytes);
  ~Ext4Disk();
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return mountPoint_.Path(); }

 private:
  TempFolder image_, mountPoint_;
  bool mounted_ = false;
};

// The sizes a WAV file's header gives, against the file's own size.
struct WavSizes {
  uint64_t fileBytes = 0;
  uint32_t riffBytes = 0;  // the RIFF chunk's size: file bytes - 8
  uint32_t dataBytes = 0;  // the data chunk's size: file bytes - 44
};
WavSizes ReadWavSizes(const std::string& path);

}  // namespace frontend_test
