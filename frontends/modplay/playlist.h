// A playlist file: one module path a line; blank lines and M3U's lines
// beginning with # (#EXTM3U, #EXTINF, comments) are passed over, and so are
// a UTF-8 byte-order mark and the blanks around a path. A relative path is
// taken from the playlist's own folder. The list may be a pipe (a shell's
// <(...)): reading it waits for its writer, and a stop signal ends the wait.
#pragma once
#include <string>
#include <vector>

namespace modplay {

// The longest playlist read.
constexpr size_t kLongestPlaylist = 16 << 20;

// The paths, or an error message in `error`.
std::vector<std::string> ReadPlaylist(const std::string& path, std::string& error);

}  // namespace modplay
