/*
 * Defines the one shared instance of each player record, and the routine that puts them all back
 * to their starting values.
 */
#include "player/player_state.h"

#include "platform/hw/gf1.h"
#include "player/tables.h"

namespace player {

ChannelState channels[kMaxChannels];
SongState song;
TickClock tickClock;
ModuleHeader moduleHeader;
SampleTable sampleTable;
LoaderState loader;
ModuleInfo module;
LifecycleFlags flags;
CardPort card;
EnvironmentScan envScan;

void PlayerPowerOn() {
  for (ChannelState& channel : channels) channel = ChannelState{};
  song = SongState{};
  tickClock = TickClock{};
  moduleHeader = ModuleHeader{};
  sampleTable = SampleTable{};
  // Forgets patternSeg without freeing its block, so release that memory first.
  loader = LoaderState{};
  module = ModuleInfo{};
  module.masterVolume = 64;
  flags = LifecycleFlags{};
  card = CardPort{};
  card.basePort = platform::gf1::kDefaultBasePort;
  envScan = EnvironmentScan{};
  ClearFreqTable();
  // Drops an earlier choice of ProTracker's way; make that choice after this call.
  UseShowProfile();
}

}  // namespace player
