// Looking at the pictures: PNG files of each picture and of the two scenes as
// the show composes them, in slot 1's palette, stretched to the 4:3 shape a
// VGA monitor gives the 320 x 200 screen. A debugging aid; the build does
// not use it.
#pragma once
#include <string>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/palette.h"

namespace picgen {

// Writes picture1.png .. picture4.png, scene1.png and scene2.png into the
// folder. Throws std::runtime_error when a file cannot be written.
void WritePreviews(const std::string& folder, const std::vector<Image>& pictures, const Palette& palette);

}  // namespace picgen
