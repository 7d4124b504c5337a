// The picture store: 32 slots, numbered 1 to 32, each with its picture's
// size, pixels in a heap block and a 256-colour palette of DAC levels.
#pragma once
#include "platform/far_memory.h"

namespace pictures {

constexpr uint8_t kPictureSlotCount = 32;
constexpr uint16_t kPaletteBytes = 768;

struct PictureSlot {
  uint8_t wanted;   // 1: LoadPictures loads this slot's entry; any other value skips it
  uint8_t loaded;   // 1 once the pixels are in
  uint16_t width;
  uint16_t height;
  uint16_t pixels;  // paragraph at whose offset 0 the pixels begin; pixel (c, r) at r * width + c
  platform::FarPtr block;  // the heap block holding the pixels
  uint8_t palette[kPaletteBytes];  // red, green, blue of colour k at 3k, 3k+1, 3k+2; levels 0..63
};

// Slot n is pictureSlots[n - 1]. Callers set `wanted` before LoadPictures
// and read the rest afterwards.
extern PictureSlot pictureSlots[kPictureSlotCount];

// Slot number n, tested against 1..32 (fatal error 201 outside).
PictureSlot& SlotNumber(uint16_t n);

// All slots zero, as when the program starts.
void PictureLibraryPowerOn();

// The library's start-up: its banner on the console, then each slot's
// `loaded` and `wanted` cleared, two retraces apart (64 retraces in all).
void PictureLibraryInit();

// Reads the picture file (name cut to 79 characters) from start to end,
// loading the entries of the wanted slots; entry k belongs to slot k.
// Every failure is fatal: the DOS code of a failed file operation, 100 for a
// short read, 201 for a 33rd entry, 203 when a picture does not fit the heap.
void LoadPictures(const char* name);

}  // namespace pictures
