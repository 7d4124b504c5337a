// Writes an RGB image as a PNG file through libpng.
#pragma once
#include <string>

#include "frontends/common/image.h"

namespace frontend {

// Returns an error message, empty on success.
std::string WritePng(const std::string& path, const RgbImage& image);

}  // namespace frontend
