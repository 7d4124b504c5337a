// The picture file: entries of a 4-byte field the reader skips, width and
// height (little-endian words), a 2-byte field it skips, 768 palette bytes
// of 0..63, then width x height pixels, row by row.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/palette.h"

namespace picgen {

void AppendPicture(std::vector<uint8_t>& file, const Image& image, const Palette& palette);

}  // namespace picgen
