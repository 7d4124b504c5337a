// Feeds arbitrary bytes to the module loader, from a file or from memory,
// and plays what it made of them for a while on the card: nothing may read
// or write outside a table, the pattern block or the card's memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/pc/standard_pc.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/brontile-module-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 300000) return 0;
  const bool fromMemory = data[0] & 1;
  const uint8_t* module = data + 1;
  const size_t moduleSize = size - 1;
  if (!fromMemory) {
    std::FILE* f = std::fopen((Folder() + "/FUZZ.MOD").c_str(), "wb");
    std::fwrite(module, 1, moduleSize, f);
    std::fclose(f);
  }
  machine::MachineConfig config;
  config.currentDirectory = Folder();
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  pc.machine.Run([&] {
    player::PlayerPowerOn();
    player::PlayerInit();
    if (fromMemory) {
      platform::DosResult block = platform::DosAllocate(uint16_t((moduleSize + 15) / 16 + 1));
      if (block.error != 0) return;
      platform::FarPtr image = platform::MakeFar(block.value, 0);
      for (size_t done = 0; done < moduleSize; done += 0x8000) {
        uint16_t piece = uint16_t(std::min<size_t>(moduleSize - done, 0x8000));
        platform::CopyToFar(platform::FarAdvance(image, uint32_t(done)), module + done, piece);
      }
      if (player::LoadModuleMemory(image) != 0) return;
      player::flags.moduleLoaded = 1;  // as LoadModule marks a loaded module
    } else {
      static const uint8_t kName[] = "\x08" "FUZZ.MOD";
      player::LoadModule(kName, 0);
    }
    player::PlayerStart();
    machine::Machine& m = machine::CurrentMachine();
    m.WaitUntil(m.Now() + machine::FromMilliseconds(60));
    player::PlayerStop();
  });
  pc.card.RunUntil(pc.machine.Now());
  return 0;
}
