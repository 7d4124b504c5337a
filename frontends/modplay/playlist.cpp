/*
 * Reads a playlist into module paths, from a plain file or a pipe. ReadPlaylist opens it without
 * blocking, ReadAll gathers the whole text while watching for stop signals, and only then is the
 * text cut into lines. A failure leaves the list empty and its reason in the error; so does a list
 * with no entries.
 */
#include "frontends/modplay/playlist.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "frontends/common/process_setup.h"

namespace modplay {

namespace {

// The whole file, or why not.
std::string ReadAll(int fd, std::string& text) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Checked before appending, so the text never grows past the limit.
      if (text.size() + size_t(n) > kLongestPlaylist)
        return "it is longer than " + std::to_string(kLongestPlaylist >> 20) + " MiB";
      text.append(buffer, size_t(n));
      continue;
    }
    if (n == 0) return {};
    if (errno != EAGAIN && errno != EINTR) return std::strerror(errno);
    // A pipe with nothing to read yet gives EAGAIN. The poll has no time limit, so the stop
    // descriptor is polled too, if there is one, to wake it.
    int stop = frontend::StopSignalDescriptor();
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, stop >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return std::strerror(errno);
    if ((stop >= 0 && fds[1].revents != 0) || frontend::StopSignalsReceived() > 0)
      return "a stop signal came while waiting for it";
  }
}

std::string Trimmed(const std::string& line) {
  // The carriage return counts as a blank, so lines ending in CR LF work too.
  size_t start = line.find_first_not_of(" \t\r"), end = line.find_last_not_of(" \t\r");
  return start == std::string::npos ? "" : line.substr(start, end - start + 1);
}

}  // namespace

std::vector<std::string> ReadPlaylist(const std::string& path, std::string& error) {
  std::vector<std::string> paths;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  std::string text, why;
  struct stat st;
  if (fd < 0) {
    why = std::strerror(errno);
  } else if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    why = "it is a folder, not a file";
  } else {
    why = ReadAll(fd, text);
  }
  if (fd >= 0) close(fd);
  if (!why.empty()) {
    error = "cannot read the playlist " + path + ": " + why;
    return paths;
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the text's end; the step past it then ends the loop.
    size_t end = std::min(text.find('\n', at), text.size());
    std::string line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::filesystem::path entry(line);
    // In lists/a.m3u the line song.mod becomes lists/song.mod.
    paths.push_back(entry.is_absolute() || folder.empty() ? entry.string() : (folder / entry).string());
  }
  if (paths.empty()) error = "the playlist " + path + " names no module";
  return paths;
}

}  // namespace modplay
