#include "platform/hw/vga.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace platform {

// Out of a retrace under way first, so that a wait called at a retrace's
// start waits for the next one.
void WaitRetrace() {
  while (In8(vga::kInputStatusPort) & vga::kVerticalRetrace) {
  }
  while (!(In8(vga::kInputStatusPort) & vga::kVerticalRetrace)) {
  }
}

}  // namespace platform
