// Writes an RGB image as a PNG file through libpng: encoded whole in
// memory first, so that what reaches the disk is one write.
#pragma once
#include <string>

#include "frontends/common/image.h"
#include "frontends/common/output_file.h"

namespace frontend {

// Into an output already open; returns an error message, empty on success.
std::string WritePng(OutputFile& out, const RgbImage& image);

// To path, which is left holding either a whole picture or what it held
// before: a new picture is written to a temporary file beside it and then
// takes its name. A path that is not a regular file (a link, a device) is
// written through as any output is. Returns an error message, empty on
// success.
std::string WritePngFile(const std::string& path, const RgbImage& image);

}  // namespace frontend
