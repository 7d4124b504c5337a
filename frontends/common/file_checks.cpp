#include "frontends/common/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Where a path leads once every symbolic link on the way is followed, the
// last one too when its target does not exist yet (the file would be
// made there).
std::filesystem::path Resolved(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(at, error)); ++hop) {
    fs::path target = fs::read_symlink(at, error);
    if (error) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  fs::path full = fs::weakly_canonical(at, error);
  return error ? fs::path(path) : full;
}

// What a path stands for: a file that exists by its device and inode,
// through any links and whatever it is (a FIFO, a terminal, standard output
// by any of its names); one to be made by the absolute path it would be made
// at. "-" is standard output. The null device keeps nothing and takes any
// number of outputs: no identity.
std::string Identity(const std::string& path) {
  struct stat st;
  int found = path == "-" ? fstat(STDOUT_FILENO, &st) : stat(path.c_str(), &st);
  if (found == 0) {
    if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) return "";
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  return "path " + Resolved(path).string();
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
