// Reads a ProTracker module from its source into the player's forms: the
// module header, the pattern block, and the samples in card memory with
// their SampleTable entries. The source is set up by the load entries.
#pragma once
#include "platform/types.h"

namespace player {

// Result codes of a load.
enum : uint16_t { kLoadOk = 0, kLoadOpenFailed = 1, kLoadNoMemory = 3 };

// Opens the source, parses the module and closes the source again on every
// path; returns loadError.
uint16_t LoadFromSource(const char* name);
// The parse proper; false on a refused memory block (loadError 3).
bool ParseModule();

// Initial pan of each of voices 0..15, by channel count (row count / 2 - 2).
extern const uint8_t PanTable[3][16];
// The pan the loaded module's voice 0..15 starts with and keeps, 0 left to
// 15 right: PanTable's, or ProTracker's hard left and right.
uint8_t InitialPan(uint8_t voice);

}  // namespace player
