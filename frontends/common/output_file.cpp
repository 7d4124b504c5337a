#include "frontends/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontend {

std::string OutputName(const std::string& path) { return path == "-" ? "standard output" : path; }

std::string StandardOutputCannotSeek(const std::string& path) {
  struct stat st;
  if (path != "-" || (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))) return {};
  return "standard output is a pipe or a terminal, and a WAV file's sizes are written at its end: "
         "redirect it to a file or name one";
}

int OpenOutput(const std::string& path, bool seekable, std::string& why) {
  if (path == "-") {
    why = seekable ? StandardOutputCannotSeek(path) : "";
    if (!why.empty()) return -1;
    int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) why = std::strerror(errno);
    return fd;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    why = errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace frontend
