// Opening a file to write, the same way for every output: "-" is standard
// output, and a FIFO that no program reads is refused at once where open()
// would wait forever for a reader.
#pragma once
#include <string>

namespace frontend {

// How messages name the output: "standard output" for "-".
std::string OutputName(const std::string& path);

// A descriptor to write to (close-on-exec, blocking), or -1 with why set.
// seekable: the writer rewrites a header at the end, so standard output
// must then be a file.
int OpenOutput(const std::string& path, bool seekable, std::string& why);

// Why "-" cannot take a file whose header is written last, or empty.
std::string StandardOutputCannotSeek(const std::string& path);

}  // namespace frontend
