// A playlist file: one module path a line; blank lines and M3U's lines
// beginning with # (#EXTM3U, #EXTINF, comments) are passed over. A relative
// path is taken from the playlist's own folder.
#pragma once
#include <string>
#include <vector>

namespace modplay {

// The paths, or an error message in `error`.
std::vector<std::string> ReadPlaylist(const std::string& path, std::string& error);

}  // namespace modplay
