#include "frontends/modplay/playlist.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace modplay {

std::vector<std::string> ReadPlaylist(const std::string& path, std::string& error) {
  std::vector<std::string> paths;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the playlist " + path + ": " + std::strerror(errno);
    return paths;
  }
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::filesystem::path entry(line.substr(start));
    paths.push_back(entry.is_absolute() || folder.empty() ? entry.string() : (folder / entry).string());
  }
  if (in.bad()) error = "cannot read the playlist " + path;
  else if (paths.empty()) error = "the playlist " + path + " names no module";
  return paths;
}

}  // namespace modplay
