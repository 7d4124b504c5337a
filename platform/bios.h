// BIOS video service (interrupt 10h).
#pragma once
#include "platform/types.h"

namespace platform {

// Function 00h with AX as given: AH = 0 selects "set mode", AL is the mode.
void BiosVideo(uint16_t ax);
// Function 0Fh: the current video mode.
uint8_t BiosGetVideoMode();

}  // namespace platform
