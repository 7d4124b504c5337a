// F12 in the window: the frame shown, as a PNG in the current folder named
// after its retrace (brontile-NNNNNN.png, then -2 to -999 if taken already;
// never over another file).
#pragma once
#include <cstdint>
#include <string>

#include "machine/vga/frame.h"

constexpr int kLastShotNumber = 999;

// Returns the file's absolute path, or an error message in `error`.
std::string SaveFrameShot(const machine::Frame& frame, uint64_t retrace, std::string& error);
