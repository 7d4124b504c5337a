#include "frontends/common/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace frontend {

std::string NotARegularFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st;
  int statResult = fstat(fd, &st);
  close(fd);
  if (statResult != 0) return std::strerror(errno);
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a file";
  return "it is a device or socket, not a file";
}

namespace {

// What a path stands for: a file that exists by its device and inode,
// through any links; one to be made by the absolute path it would be made
// at. A device (/dev/null) takes any number of outputs: no identity.
std::string Identity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return {};
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::error_code error;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return "path " + (error ? path : full.string());
}

}  // namespace

std::string OutputClash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  std::vector<std::string> inputIds, outputIds;
  for (const NamedFile& in : inputs) inputIds.push_back(Identity(in.path));
  for (size_t o = 0; o < outputs.size(); ++o) {
    std::string id = Identity(outputs[o].path);
    outputIds.push_back(id);
    if (id.empty()) continue;
    for (size_t i = 0; i < inputs.size(); ++i)
      if (id == inputIds[i])
        return outputs[o].role + " " + outputs[o].path + " is " + inputs[i].role + " (" + inputs[i].path +
               "): refusing to overwrite it";
    for (size_t p = 0; p < o; ++p)
      if (id == outputIds[p])
        return outputs[o].role + " " + outputs[o].path + " and " + outputs[p].role + " " + outputs[p].path +
               " are the same file";
  }
  return {};
}

}  // namespace frontend
