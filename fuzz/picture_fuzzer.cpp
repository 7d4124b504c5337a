// Feeds arbitrary bytes to the picture-file reader as brontile.dat, then
// draws and zooms whatever loaded: a fatal error is a fine answer, a read or
// write outside a buffer is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/pc/standard_pc.h"
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/brontile-picture-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 400000) return 0;
  std::FILE* f = std::fopen((Folder() + "/FUZZ.DAT").c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  machine::MachineConfig config;
  config.currentDirectory = Folder();
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  pc.machine.Run([] {
    using namespace pictures;
    PictureLibraryPowerOn();
    for (uint16_t n = 1; n <= 4; ++n) SlotNumber(n).wanted = 1;
    LoadPictures("FUZZ.DAT");
    SetVideoMode(0x13);
    for (uint8_t n = 1; n <= 4; ++n) {
      const PictureSlot& slot = SlotNumber(n);
      if (!slot.loaded || slot.height == 0 || slot.width == 0) continue;
      SetPalette(n);
      if (slot.height <= 200 && slot.width <= 320) DrawPicture(n, 0, 0);
      for (uint16_t step : {4, 63, 64, 127, 128})
        if (uint32_t(step) * slot.width >= 64 && uint32_t(step) * slot.height >= 64) ZoomPicture(n, 160, 100, step);
    }
  });
  return 0;
}
