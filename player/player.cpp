/*
 * Connects the public calls to the loader, the sequencer and the timer, with the lifecycle flags
 * deciding which steps apply. LoadModule frees the former module before loading, and PlayerStart
 * acts only once a load has succeeded.
 */
#include "player/player.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "player/card_access.h"
#include "player/module_loader.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "player/tables.h"
#include "player/tick_clock.h"

namespace player {

void PlayerInit() {
  if (flags.playing) PlayerFree();
  BuildFreqTable();
  ResetCard();
  SetMixControl(1);
}

void PlayerFree() {
  // The timer goes before the pattern block, since row starts read their cells from it. Clearing
  // both flags makes a second call harmless.
  if (flags.playing) RemoveTimer();
  if (flags.moduleLoaded) platform::DosRelease(loader.patternSeg);
  flags.playing = 0;
  flags.moduleLoaded = 0;
}

void LoadModule(const uint8_t* name, uint32_t offset) {
  char copy[256];
  // 254 characters and the closing zero fit in copy.
  uint8_t length = name[0] > 254 ? 254 : name[0];
  for (uint8_t i = 0; i < length; ++i) copy[i] = char(name[1 + i]);
  PlayerFree();
  flags.moduleLoaded = 0;
  copy[length] = 0;
  flags.moduleLoaded = LoadModuleFile(copy, offset) == kLoadOk ? 1 : 0;
}

void PlayerStart() {
  if (!flags.moduleLoaded || flags.playing) return;
  InstallTimer();
  flags.playing = 1;
}

void PlayerStop() {
  if (flags.playing) RemoveTimer();
  flags.playing = 0;
}

// StartPattern and StartRow leave orderPos and row one past what is playing, hence the minus one.
// Straight after ResetSong the results are 255 and 63.
uint8_t GetOrder() { return uint8_t(platform::LoadShared16(&song.orderPos) - 1); }
uint8_t GetRow() { return uint8_t(platform::LoadShared16(&song.row) - 1); }

uint16_t LoadModuleFile(const char* name, uint32_t offset) {
  loader.sourceIsMemory = 0;
  loader.moduleOffset = offset;
  ResetSong();
  return LoadFromSource(name);
}

uint16_t LoadModuleMemory(platform::FarPtr image) {
  loader.sourceIsMemory = 1;
  loader.imageStart = image;
  ResetSong();
  return LoadFromSource(nullptr);
}

uint8_t GetMasterVolume() { return uint8_t(platform::LoadShared16(&module.masterVolume)); }

void SetMasterVolume(uint8_t volume) { platform::StoreShared16(&module.masterVolume, volume > 64 ? 64 : volume); }

uint32_t GetClock() {
  // The 32-bit counter takes two 16-bit reads, and a tick between them would mix old and new
  // halves.
  platform::DisableInterrupts();
  uint32_t ms = tickClock.msCounter;
  platform::EnableInterrupts();
  return ms;
}

void SetBasePort(uint16_t port) { card.basePort = port; }

}  // namespace player
