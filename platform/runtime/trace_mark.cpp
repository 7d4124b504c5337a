/*
 * Puts a mark on the bus; both values share one port, so order tells them apart.
 */
#include "platform/mark_port.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace platform {

void TraceMark(uint16_t what, uint16_t a, uint16_t b) {
  Out16(kMarkBeginPort, what);
  Out16(kMarkValuePort, a);
  Out16(kMarkValuePort, b);
}

}  // namespace platform
