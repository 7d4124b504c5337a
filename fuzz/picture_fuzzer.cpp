// Feeds bytes to the picture-file reader as its picture file, then draws and
// zooms whatever loaded: a fatal error is a fine answer, a read or write
// outside a buffer is not.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 400000) return -1;
  fuzz::SharedFile().Fill(data, size);
  machine::MachineConfig config;
  config.currentDirectory = fuzz::SharedFile().Folder();
  machine::Pc m(config);
  machine::Vga vga(m);
  m.DosServices().SetConsoleEcho(nullptr);
  m.Run(platform::AsProgram([] {
    using namespace pictures;
    PictureLibraryPowerOn();
    for (uint16_t n = 1; n <= 4; ++n) SlotNumber(n).wanted = 1;
    LoadPictures(fuzz::SharedFile().Name().c_str());
    SetVideoMode(0x13);
    for (uint8_t n = 1; n <= 4; ++n) {
      const PictureSlot& slot = SlotNumber(n);
      if (!slot.loaded || slot.height == 0 || slot.width == 0) continue;
      SetPalette(n);
      if (slot.height <= 200 && slot.width <= 320) DrawPicture(n, 0, 0);
      for (uint16_t step : {4, 63, 64, 127, 128})
        if (uint32_t(step) * slot.width >= 64 && uint32_t(step) * slot.height >= 64) ZoomPicture(n, 160, 100, step);
    }
  }));
  return 0;
}
