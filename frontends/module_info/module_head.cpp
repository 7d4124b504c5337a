#include "frontends/module_info/module_head.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/protracker_layout.h"
#include "modplay_program/module_verdict.h"

namespace module_info {

namespace {

using namespace protracker;

constexpr size_t kFirstBytes = 4096;

// Reads bytes [from, to) into place; false on an error (errno set). A file
// that ends early leaves the vector short.
bool ReadRange(int fd, std::vector<uint8_t>& bytes, size_t from, size_t to) {
  bytes.resize(to);
  size_t at = from;
  while (at < to) {
    ssize_t n = pread(fd, bytes.data() + at, to - at, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    at += size_t(n);
  }
  bytes.resize(at);
  return true;
}

// Where the patterns end for each reading of the header: the 15-sample
// layout, and the 31-sample layout with whatever signature stands at 1080.
size_t PatternsEnd(const std::vector<uint8_t>& bytes) {
  uint8_t header[kHeader31Bytes] = {};
  std::copy_n(bytes.begin(), std::min(bytes.size(), size_t(kHeader31Bytes)), header);
  size_t end = kLayout15.patternsAt +
               PatternBytes(modplay_program::HighestOrderEntry(header, kLayout15), nullptr);
  const Signature* signature = FindSignature(header + kSignatureAt, kAllSignatures);
  uint32_t channelsAtMost = 8;  // an unknown signature: as wide as any
  Signature widest = {"", uint8_t(channelsAtMost), false, false};
  end = std::max<size_t>(end, kLayout31.patternsAt + PatternBytes(modplay_program::HighestOrderEntry(header, kLayout31),
                                                                   signature ? signature : &widest));
  return end;
}

}  // namespace

ModuleHead ReadModuleHead(int fd, std::string& error) {
  ModuleHead head;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    return head;
  }
  head.fileSize = uint64_t(st.st_size);
  size_t first = size_t(std::min<uint64_t>(head.fileSize, kFirstBytes));
  if (!ReadRange(fd, head.bytes, 0, first)) {
    error = std::strerror(errno);
    return head;
  }
  size_t end = size_t(std::min<uint64_t>(head.fileSize, PatternsEnd(head.bytes)));
  if (end > head.bytes.size() && !ReadRange(fd, head.bytes, head.bytes.size(), end)) error = std::strerror(errno);
  return head;
}

ModuleHead ReadModuleHead(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  ModuleHead head = ReadModuleHead(fd, error);
  close(fd);
  return head;
}

}  // namespace module_info
