/*
 * Gives the loader one sequential reader over two kinds of source, chosen by
 * loader.sourceIsMemory. In file mode DOS keeps the position behind loader.fileHandle; in memory
 * mode loader.readPos is the position and moves with each read or skip. The mode and the start,
 * moduleOffset or imageStart, must be set before SourceOpen.
 */
#include "player/module_source.h"

#include "platform/dos.h"
#include "player/player_state.h"

namespace player {

namespace {

// A memory image may be larger than a segment: the read position carries
// into its segment, so an image is read in pieces that each stay inside one.
uint16_t PieceAtReadPos(uint16_t count) {
  // Held in 32 bits because offset 0 leaves 0x10000 bytes of room. At offset 0xFFF0 a request for
  // 100 bytes yields a first piece of 16.
  uint32_t room = 0x10000u - loader.readPos.offset;
  return room < count ? uint16_t(room) : count;
}

}  // namespace

bool SourceOpen(const char* name) {
  if (loader.sourceIsMemory) {
    loader.readPos = loader.imageStart;
    return true;
  }
  platform::DosResult opened = platform::DosOpen(name, platform::kDosReadOnly);
  if (opened.error != 0) return false;
  loader.fileHandle = opened.value;
  platform::DosSeekResult sought =
      platform::DosSeek(loader.fileHandle, platform::kDosFromStart, int32_t(loader.moduleOffset));
  if (sought.error != 0) {
    // The caller does not call SourceClose after a failed open, so the handle has to be given back
    // here.
    platform::DosClose(loader.fileHandle);
    return false;
  }
  return true;
}

void SourceRead(uint16_t count, platform::FarPtr dest) {
  if (!loader.sourceIsMemory) {
    platform::DosRead(loader.fileHandle, dest, count);
    return;
  }
  while (count > 0) {
    uint16_t piece = PieceAtReadPos(count);
    platform::CopyFarToFar(dest, loader.readPos, piece);
    dest.offset = uint16_t(dest.offset + piece);
    loader.readPos = platform::FarAdvance(loader.readPos, piece);
    count = uint16_t(count - piece);
  }
}

void SourceReadData(uint16_t count, uint8_t* dest) {
  if (!loader.sourceIsMemory) {
    platform::DosReadData(loader.fileHandle, dest, count);
    return;
  }
  while (count > 0) {
    uint16_t piece = PieceAtReadPos(count);
    platform::CopyFromFar(dest, loader.readPos, piece);
    dest += piece;
    loader.readPos = platform::FarAdvance(loader.readPos, piece);
    count = uint16_t(count - piece);
  }
}

void SourceSkip(uint32_t count) {
  if (loader.sourceIsMemory) {
    loader.readPos = platform::FarAdvance(loader.readPos, count);
    return;
  }
  platform::DosSeek(loader.fileHandle, platform::kDosFromCurrent, int32_t(count));
}

// Goes back to the module's first byte, not the file's, as a module may start at an offset inside
// a larger file.
void SourceRewind() {
  if (loader.sourceIsMemory) {
    loader.readPos = loader.imageStart;
    return;
  }
  platform::DosSeek(loader.fileHandle, platform::kDosFromStart, int32_t(loader.moduleOffset));
}

void SourceClose() {
  // A memory image is not released here; it stays with whoever supplied it.
  if (!loader.sourceIsMemory) platform::DosClose(loader.fileHandle);
}

}  // namespace player
