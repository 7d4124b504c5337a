// Reads a PNG file as 8-bit RGB, for tests that compare the show's frames.
#pragma once
#include <string>

#include "frontends/common/image.h"

namespace show_test {

// Empty (0 × 0) when the file cannot be read as a PNG.
frontend::RgbImage ReadPng(const std::string& path);

}  // namespace show_test
