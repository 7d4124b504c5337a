// DOS services that only the DOS build's own programs use: file creation
// and writing, the PSP's command tail.
#pragma once
#include "platform/dos.h"

namespace platform {

DosResult DosCreate(const char* name);                                // 3Ch: handle
DosResult DosWriteData(uint16_t handle, const void* data, uint16_t count);  // 40h: bytes written
// The command tail at PSP:0081h, copied to text (at most size - 1 characters,
// zero-terminated, the leading blanks dropped).
void DosCommandTail(char* text, uint16_t size);

}  // namespace platform
