// Byte files over DOS handles, and console lines on standard output.
#include "platform/dos.h"
#include "platform/runtime.h"

namespace platform {

// The record is filled in only on success, so after an error the handle and open mark are as they
// were.
uint16_t FileOpen(ByteFile& file, const char* name, uint8_t access) {
  DosResult r = DosOpen(name, access);
  if (r.error) return r.error;
  file.handle = r.value;
  file.open = 1;
  return 0;
}

// Measures by seeking: notes the current position, moves to the end, whose position is the size,
// then goes back. An error in either of the first two seeks leaves size untouched.
uint16_t FileSize(ByteFile& file, uint32_t& size) {
  DosSeekResult here = DosSeek(file.handle, kDosFromCurrent, 0);
  if (here.error) return here.error;
  DosSeekResult end = DosSeek(file.handle, kDosFromEnd, 0);
  if (end.error) return end.error;
  DosSeek(file.handle, kDosFromStart, int32_t(here.position));
  size = end.position;
  return 0;
}

uint16_t FilePos(ByteFile& file, uint32_t& position) {
  DosSeekResult here = DosSeek(file.handle, kDosFromCurrent, 0);
  position = here.position;
  return here.error;
}

uint16_t FileSeek(ByteFile& file, uint32_t position) {
  return DosSeek(file.handle, kDosFromStart, int32_t(position)).error;
}

uint16_t FileRead(ByteFile& file, FarPtr buffer, uint16_t count, uint16_t& got) {
  DosResult r = DosRead(file.handle, buffer, count);
  // DOS reports a read past the end as a short count, not an error; zero bytes on failure keeps
  // r.value from passing as a count.
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t FileReadData(ByteFile& file, void* buffer, uint16_t count, uint16_t& got) {
  DosResult r = DosReadData(file.handle, buffer, count);
  got = r.error ? 0 : r.value;
  return r.error;
}

uint16_t FileClose(ByteFile& file) {
  DosResult r = DosClose(file.handle);
  // Cleared whatever DOS answers.
  file.open = 0;
  return r.error;
}

void ConsoleWriteLine(const char* text) {
  DosWriteString(text);
  DosWriteString("\r\n");
}

}  // namespace platform
