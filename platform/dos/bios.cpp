// BIOS video service, INT 10h. Some BIOSes change registers they do not
// return values in, so all are saved around the call.
#include "platform/bios.h"

namespace platform {

void BiosVideo(uint16_t ax) { asm volatile("pushal\n\tint $0x10\n\tpopal" : : "a"(ax) : "memory"); }

uint8_t BiosGetVideoMode() {
  uint16_t ax = 0x0F00;
  asm volatile("pushl %%ebx\n\tint $0x10\n\tpopl %%ebx" : "+a"(ax) : : "memory");
  return uint8_t(ax);
}

}  // namespace platform
