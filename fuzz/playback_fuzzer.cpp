// Plays small modules for a number of song ticks. The first byte: bit 7 set
// plays on the real card for 1 to 16 ticks (bits 0-3), clear on a stand-in
// that reads back what was written, for 1 to 64 ticks (bits 0-5), at the
// default 50 Hz. The rest is the module, loaded from memory with its samples
// shortened to what the input holds. Nothing may read or write outside a
// table, the pattern block or the card's memory.
#include <cstdint>
#include <functional>
#include <vector>

#include "fuzz/card_stand_in.h"
#include "fuzz/fuzz_support.h"
#include "machine/pc/standard_pc.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

std::function<void()> Play(const std::vector<uint8_t>& module, uint64_t ticks) {
  return [&module, ticks] {
    using namespace player;
    PlayerPowerOn();
    PlayerInit();
    platform::FarPtr image = fuzz::PlaceImage(module.data(), module.size());
    if (image.segment == 0) return;
    uint16_t result = LoadModuleMemory(image);
    platform::DosRelease(image.segment);
    if (result != kLoadOk) return;
    flags.moduleLoaded = 1;  // as LoadModule marks a loaded module
    PlayerStart();
    machine::Machine& m = machine::CurrentMachine();
    // The voice passes follow a tick by 5 ms.
    m.WaitUntil(m.Now() + machine::FromMilliseconds(ticks * 20 + 6));
    PlayerStop();
    PlayerFree();
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 0x10000) return -1;
  const bool realCard = data[0] & 0x80;
  std::vector<uint8_t> module(data + 1, data + size);
  fuzz::BoundSamples(module, 0);
  if (realCard) {
    machine::StandardPc pc{machine::MachineConfig{}};
    pc.machine.DosServices().SetConsoleEcho(nullptr);
    pc.machine.Run(Play(module, (data[0] & 0x0F) + 1u));
    pc.card.RunUntil(pc.machine.Now());
  } else {
    static std::vector<uint8_t> cardMemory(platform::gf1::kMemoryBytes);
    machine::Pc m{machine::MachineConfig{}};
    m.DosServices().SetConsoleEcho(nullptr);
    fuzz::CardStandIn card(m, platform::gf1::kDefaultBasePort, cardMemory);
    m.Run(Play(module, (data[0] & 0x3F) + 1u));
  }
  return 0;
}
