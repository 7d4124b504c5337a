#include "pictures/picture_store.h"

#include "pictures/library_error.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace pictures {

PictureSlot pictureSlots[kPictureSlotCount];

namespace {

constexpr uint16_t kMaxNameLength = 79;
constexpr uint32_t kEntryTagBytes = 4;     // not interpreted
constexpr uint32_t kEntryFillerBytes = 2;  // between the size and the palette
// The pixels begin at the paragraph after the block's first one, up to 16
// bytes into the block.
constexpr uint32_t kAlignmentSlack = 16;

void Check(uint16_t dosError, uint16_t line = __builtin_LINE()) {
  if (dosError != 0) PictureError(dosError, line);
}

void ReadExactly(platform::ByteFile& file, platform::FarPtr to, uint16_t count, uint16_t line = __builtin_LINE()) {
  uint16_t got = 0;
  Check(platform::FileRead(file, to, count, got), line);
  if (got != count) PictureError(kErrorShortRead, line);
}

void ReadExactly(platform::ByteFile& file, uint8_t* to, uint16_t count, uint16_t line = __builtin_LINE()) {
  uint16_t got = 0;
  Check(platform::FileReadData(file, to, count, got), line);
  if (got != count) PictureError(kErrorShortRead, line);
}

uint16_t ReadWord(platform::ByteFile& file) {
  uint8_t bytes[2];
  ReadExactly(file, bytes, 2);
  return uint16_t(bytes[0] | (bytes[1] << 8));
}

void LoadEntry(platform::ByteFile& file, PictureSlot& slot, uint16_t width, uint16_t height) {
  slot.width = width;
  slot.height = height;
  ReadExactly(file, slot.palette, kPaletteBytes);
  // A picture of more than 64 KB, or one whose block would pass the heap's
  // largest, cannot be held: the 16-bit request would wrap to a small block.
  const uint32_t pixelCount = uint32_t(width) * height;
  const uint32_t blockBytes = pixelCount + kAlignmentSlack;
  if (blockBytes > 0xFFFFu) PictureError(kErrorHeapExhausted);
  platform::FarPtr block = platform::HeapGetMem(uint16_t(blockBytes));
  if (platform::IsNull(block)) PictureError(kErrorHeapExhausted);
  slot.block = block;
  slot.pixels = uint16_t(block.segment + 1);
  ReadExactly(file, platform::MakeFar(slot.pixels, 0), uint16_t(pixelCount));
  slot.loaded = 1;
}

}  // namespace

PictureSlot& SlotNumber(uint16_t n) {
  if (n < 1 || n > kPictureSlotCount) PictureError(kErrorOutOfRange);
  return pictureSlots[n - 1];
}

void PictureLibraryPowerOn() {
  for (PictureSlot& slot : pictureSlots) slot = PictureSlot{};
}

void PictureLibraryInit() {
  platform::ConsoleWriteLine("brontile picture library 2.0");
  for (uint16_t n = 1; n <= kPictureSlotCount; ++n) {
    platform::WaitRetrace();
    platform::WaitRetrace();
    SlotNumber(n).loaded = 0;
    SlotNumber(n).wanted = 0;
  }
}

void LoadPictures(const char* name) {
  char path[kMaxNameLength + 1];
  uint16_t length = 0;
  while (length < kMaxNameLength && name[length] != 0) {
    path[length] = name[length];
    ++length;
  }
  path[length] = 0;

  // Only reading follows, so the file is opened read-only: a write-protected
  // or installed data file must load too.
  platform::ByteFile file{};
  Check(platform::FileOpen(file, path, platform::kDosReadOnly));
  uint32_t size = 0;
  Check(platform::FileSize(file, size));

  uint32_t position = 0;
  for (uint16_t n = 1; position < size; ++n) {
    position += kEntryTagBytes;
    Check(platform::FileSeek(file, position));
    const uint16_t width = ReadWord(file);
    const uint16_t height = ReadWord(file);
    const uint16_t count = uint16_t(uint32_t(width) * height);
    position += 4;
    PictureSlot& slot = SlotNumber(n);
    position += kEntryFillerBytes;
    if (slot.wanted == 1) {
      Check(platform::FileSeek(file, position));
      LoadEntry(file, slot, width, height);
      position += kPaletteBytes + count;
    } else {
      position += kPaletteBytes + count;
      Check(platform::FileSeek(file, position));
    }
  }

  Check(platform::FileClose(file));
}

}  // namespace pictures
