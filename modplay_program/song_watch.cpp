#include "modplay_program/song_watch.h"

#include "modplay_program/modplay_marks.h"
#include "platform/cpu.h"
#include "platform/hw/pc.h"
#include "platform/runtime.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/channel_output.h"
#include "player/profile.h"
#include "player/tick_clock.h"

namespace modplay_program {

namespace {

constexpr uint32_t kLongestRoundMs = 600000;
constexpr uint16_t kRingSize = 256;  // a power of two

platform::FarPtr playerVector;
uint32_t stopAt;
uint32_t longest;  // 0: no end
uint8_t roundsLeft;
uint8_t ticks;
uint8_t over;
uint8_t visited[128];
RowStart ring[kRingSize];
uint16_t ringHead;  // written by the interrupt
uint16_t ringTail;  // by the foreground
uint16_t markedSpeed;
uint32_t markedStep;

void End(EndReason reason) {
  platform::StoreShared8(&over, 1);
  platform::TraceMark(kMarkEnded, reason, 0);
}

void KeepRowStart(uint32_t ms, uint8_t order, uint8_t row) {
  uint16_t head = ringHead;
  if (uint16_t(head - ringTail) == kRingSize) return;  // the foreground fell far behind; never at these rates
  ring[head & (kRingSize - 1)] = RowStart{ms, order, row};
  platform::StoreShared16(&ringHead, uint16_t(head + 1));
}

void MarkTick(uint32_t ms) {
  platform::TraceMark(kMarkTick, uint16_t(ms), player::module.channelCount);
  for (uint16_t c = 0; c < player::module.channelCount; ++c) {
    const player::ChannelState& ch = player::channels[c];
    // ProTracker's way: the period the card plays this tick.
    platform::TraceMark(uint16_t(kMarkChannel + c), player::PlayingProTracker() ? ch.outPeriod : ch.period,
                        ch.freqControl);
    platform::TraceMark(uint16_t(kMarkVolume + c), player::CardVolume(ch), player::InitialPan(uint8_t(c)));
  }
}

// The player keeps its tempo as a 16.16 step of ticks per millisecond.
// ProTracker's way keeps the tempo itself: ticks a second are tempo x 2 / 5.
void MarkPace() {
  const bool wholeHertz = player::profile.tempoInWholeHertz;
  uint32_t step = wholeHertz ? player::song.tickStep : player::song.tempo;
  if (player::song.speed == markedSpeed && step == markedStep) return;
  markedSpeed = player::song.speed;
  markedStep = step;
  uint32_t rate = wholeHertz ? ((markedStep >> 16) * 1000u + 0x8000u) >> 16 : (step * 2 + 2) / 5;
  platform::TraceMark(kMarkPace, markedSpeed, uint16_t(rate));
}

void AfterPlayer() {
  uint32_t ms = player::tickClock.msCounter;
  if (stopAt && ms >= stopAt) return End(kEndTimeUp);
  if (!stopAt && longest && ms >= longest) return End(kEndLongest);
  if (player::tickClock.subTick != 0) return;

  const bool rowStart = player::song.rowStarted != 0;
  if (rowStart && player::song.patternStarted) {
    uint16_t order = player::song.startedOrder;
    if (visited[order] && !stopAt) {
      if (roundsLeft == 1) return End(kEndOrderListPlayed);
      if (roundsLeft) --roundsLeft;
      for (uint8_t o = 0; o < 128; ++o) visited[o] = 0;
    }
    visited[order] = 1;
  }
  if (rowStart) {
    uint8_t order = player::GetOrder(), row = player::GetRow();
    MarkPace();
    platform::TraceMark(kMarkRow, uint16_t(ms), uint16_t((order << 8) | row));
    KeepRowStart(ms, order, row);
  }
  if (ticks) MarkTick(ms);
  if (player::song.stopped) End(kEndSongStopped);
}

void Watch() {
  platform::ChainInterrupt(playerVector);
  if (!over) AfterPlayer();
}

}  // namespace

// Every start sets the whole watch: on the virtual PC one host process may
// run the program more than once.
void InstallSongWatch(uint32_t stopAtMs, uint8_t startOrder, uint8_t rounds, bool markTicks) {
  stopAt = stopAtMs;
  roundsLeft = rounds;
  longest = kLongestRoundMs * rounds;
  over = 0;
  ringHead = ringTail = 0;
  markedSpeed = 0;
  markedStep = 0;
  for (uint8_t order = 0; order < 128; ++order) visited[order] = order < startOrder ? 1 : 0;
  ticks = markTicks ? 1 : 0;
  platform::DisableInterrupts();
  playerVector = platform::GetInterruptVector(platform::pc::kTimerVector);
  platform::SetInterruptVector(platform::pc::kTimerVector, platform::HandlerAddress(Watch));
  platform::EnableInterrupts();
}

bool SongOver() { return platform::LoadShared8(&over) != 0; }

bool TakeRowStart(RowStart& row) {
  if (ringTail == platform::LoadShared16(&ringHead)) return false;
  row = ring[ringTail & (kRingSize - 1)];
  ++ringTail;
  return true;
}

}  // namespace modplay_program
