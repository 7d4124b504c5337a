// Where a module is read from: a file at a byte offset, or a complete image
// in memory. Each routine has a file mode and a memory mode.
#pragma once
#include "platform/far_memory.h"

namespace player {

// Opens the named file and seeks to the module's first byte (the memory
// mode always succeeds). On failure nothing stays open.
bool SourceOpen(const char* name);
// Reads count bytes to dest; the destination's offset wraps inside its
// segment. Short reads are not detected.
void SourceRead(uint16_t count, platform::FarPtr dest);
// Reads count bytes into the player's own data (the header). Short reads are
// not detected: bytes not delivered keep the destination's former content.
void SourceReadData(uint16_t count, uint8_t* dest);
// Passes over count bytes.
void SourceSkip(uint32_t count);
void SourceRewind();
void SourceClose();

}  // namespace player
