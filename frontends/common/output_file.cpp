#include "frontends/common/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/common/process_setup.h"

namespace frontend {

std::string OutputName(const std::string& path) { return path == "-" ? "standard output" : path; }

std::string KindOf(const struct stat& st, int fd) {
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (fd >= 0 && isatty(fd)) return "a terminal";
  if (S_ISFIFO(st.st_mode)) {
    // A pipe has no name; a FIFO is one in a folder.
    char link[64] = {};
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && readlink(proc.c_str(), link, sizeof link - 1) > 0 && std::strncmp(link, "pipe:", 5) == 0)
      return "a pipe";
    return "a FIFO";
  }
  return "a device";
}

OutputFile::~OutputFile() { Close(); }

std::string OutputFile::Open(const std::string& path) {
  Close();
  created_ = false;
  path_ = path;
  name_ = OutputName(path);
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (path == "-") {
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0) return std::strerror(errno);
    // A stream gets a description of its own, so that waiting for its
    // reader needs no change to the flags other programs share; a regular
    // file keeps the shared one, whose offset says where to go on, and so
    // does one that is not open for writing, whose writes must fail.
    int mode = fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE;
    bool writable = mode == O_WRONLY || mode == O_RDWR;
    int fd = S_ISREG(st.st_mode) || !writable ? -1 : open("/proc/self/fd/1", kFlags);
    if (fd < 0) fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return std::strerror(errno);
    return Finish(fd, false);
  }
  bool created = true;
  int fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open(path.c_str(), kFlags);
    // A link to a file yet to be made: the file is made where it leads.
    if (fd < 0 && errno == ENOENT) {
      created = true;
      fd = open(path.c_str(), kFlags | O_CREAT, 0666);
    }
  }
  if (fd < 0) return errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
  return Finish(fd, created);
}

std::string OutputFile::Create(const std::string& path) {
  Close();
  created_ = false;
  path_ = path;
  name_ = OutputName(path);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  return Finish(fd, true);
}

std::string OutputFile::CreateNumbered(const std::string& stem, const std::string& suffix, int last) {
  const std::string taken = std::strerror(EEXIST);
  std::string why = Create(stem + suffix);
  for (int n = 2; n <= last && why == taken; ++n) why = Create(stem + "-" + std::to_string(n) + suffix);
  if (why == taken) return stem + suffix + " and -2 to -" + std::to_string(last) + " are all taken";
  return why.empty() ? why : "cannot write " + name_ + ": " + why;
}

std::string OutputFile::CreateTemporary(const std::string& prefix, const std::string& suffix) {
  std::string why;
  for (unsigned n = 0; n < 1000; ++n) {
    why = Create(prefix + std::to_string(getpid()) + "-" + std::to_string(n) + suffix);
    if (why != std::strerror(EEXIST)) break;
  }
  return why;
}

std::string OutputFile::Adopt(int fd, const std::string& name) {
  Close();
  created_ = false;
  path_.clear();
  name_ = name;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return Finish(fd, false);
}

std::string OutputFile::Finish(int fd, bool created) {
  if (fstat(fd, &status_) != 0) {
    int error = errno;
    close(fd);
    return std::strerror(error);
  }
  created_ = created;
  gaveUp_ = false;
  length_ = 0;
  start_ = 0;
  append_ = false;
  if (S_ISREG(status_.st_mode)) {
    if (path_ != "-") {
      // Locked before it is emptied: a second run must not empty the first's.
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? "another program is writing it" : std::strerror(error);
      }
      if (!created && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        return std::strerror(error);
      }
    }
    append_ = (fcntl(fd, F_GETFL) & O_APPEND) != 0;
    off_t at = lseek(fd, 0, SEEK_CUR);
    start_ = at > 0 ? at : 0;
  }
  fd_ = fd;
  return {};
}

// 0 when the output takes bytes again (or has failed, which the write then
// tells); ECANCELED when a stop signal came while it took none.
int OutputFile::Wait() {
  for (;;) {
    int stop = StopSignalDescriptor();
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {stop, POLLIN, 0}};
    int n = poll(fds, stop >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) {
      if (stop < 0 && StopSignalsReceived() > 0) return ECANCELED;
      continue;
    }
    if (n < 0) return errno;
    if (fds[0].revents != 0) return 0;
    if (fds[1].revents != 0) return ECANCELED;
  }
}

int OutputFile::Append(const void* data, size_t bytes) {
  if (fd_ < 0) return EBADF;
  if (gaveUp_) return 0;
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = write(fd_, p, bytes);
    if (n > 0) {
      p += n;
      bytes -= size_t(n);
      length_ += n;
      continue;
    }
    if (n == 0) return ENOSPC;
    if (errno == EINTR && Regular()) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return errno;
    int waited = Wait();
    if (waited == ECANCELED) {
      gaveUp_ = true;
      return 0;
    }
    if (waited != 0) return waited;
  }
  return 0;
}

int OutputFile::Rewrite(int64_t offset, const void* data, size_t bytes) {
  if (fd_ < 0 || !Rewritable()) return ESPIPE;
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = pwrite(fd_, p, bytes, start_ + offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    p += n;
    bytes -= size_t(n);
    offset += n;
  }
  return 0;
}

int OutputFile::CutTo(int64_t length) {
  if (fd_ < 0 || !Rewritable()) return ESPIPE;
  if (length >= length_) return 0;
  if (ftruncate(fd_, start_ + length) != 0) return errno;
  length_ = length;
  // A shared standard output goes on where this run's bytes end.
  lseek(fd_, start_ + length, SEEK_SET);
  return 0;
}

void OutputFile::RemoveIfCreated() {
  if (!created_ || path_.empty() || path_ == "-") return;
  struct stat st;
  if (lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == status_.st_dev &&
      st.st_ino == status_.st_ino)
    unlink(path_.c_str());
  created_ = false;
}

int OutputFile::Close() {
  if (fd_ < 0) return 0;
  int result = close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return result;
}

}  // namespace frontend
