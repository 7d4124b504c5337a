// The module player's interface: finding the card, loading a module,
// starting and stopping playback, and following the song position.
#pragma once
#include "platform/far_memory.h"
#include "platform/types.h"

namespace player {

// Operations of the player.
void DetectCard();
void PlayerInit();
void PlayerFree();
// name: a length byte followed by at most 254 characters.
void LoadModule(const uint8_t* name, uint32_t offset);
void PlayerStart();
void PlayerStop();
uint8_t GetOrder();
uint8_t GetRow();

// The player core's entries. The loads must not run while playing.
uint16_t LoadModuleFile(const char* name, uint32_t offset);
uint16_t LoadModuleMemory(platform::FarPtr image);
uint8_t GetMasterVolume();
// Values above 64 are taken as 64.
void SetMasterVolume(uint8_t volume);
uint32_t GetClock();
void SetBasePort(uint16_t port);

}  // namespace player
