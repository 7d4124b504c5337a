#include "player/tick_clock.h"

#include "platform/cpu.h"
#include "platform/hw/pc.h"
#include "platform/ports.h"
#include "player/card_access.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "player/voice_update.h"

namespace player {

namespace {

using namespace platform::pc;

// Counter 0 as a square wave of the given divisor, low byte first.
void ProgramPit(uint16_t divisor) {
  platform::Out8(kPitControlPort, kPitCounter0SquareWave);
  platform::Out8(kPitCounter0Port, uint8_t(divisor));
  platform::Out8(kPitCounter0Port, uint8_t(divisor >> 8));
}

// The show's player: a song tick at every carry of the 32-bit phase, which
// advances by a whole-hertz step each interrupt, each interrupt one ms.
bool ShowClockTick() {
  ++tickClock.msCounter;
  uint32_t before = tickClock.tickPhase;
  tickClock.tickPhase += song.tickStep;
  return tickClock.tickPhase < before;
}

// ProTracker's: a tick every 2.5 / tempo s, as the whole number of the
// card's 44,100 Hz frames it holds (as libopenmpt and libxmp render
// it), at the first interrupt at or after it: the phase counts PIT clocks x
// 44,100. A tempo that a tick sets lasts from the next tick on: ProTracker
// writes the CIA timer's latch, and the running count ends first (as
// libopenmpt plays four-channel modules; libxmp takes the new tempo for the
// running tick). The PC trackers that wrote modules of more channels set it
// for the running tick, as both peers play those. The millisecond counter
// counts milliseconds of the PIT's clock.
bool ExactClockTick() {
  tickClock.msPhase += uint32_t(kPlayingDivisor) * 1000u;
  if (tickClock.msPhase >= kPitInputHz) {
    tickClock.msPhase -= kPitInputHz;
    ++tickClock.msCounter;
  }
  tickClock.tickPhase += uint32_t(kPlayingDivisor) * kCardFrameRate;
  uint32_t tick = TickFrames(module.channelCount > 4 ? song.tempo : tickClock.tickTempo) * kPitInputHz;
  if (tickClock.tickPhase < tick) return false;
  tickClock.tickPhase -= tick;
  tickClock.tickTempo = song.tempo;
  return true;
}

}  // namespace

void InstallTimer() {
  platform::DisableInterrupts();
  tickClock.biosCountdown = kBiosPassOnPeriod;
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    channels[c].freqControl = 0;
    channels[c].volume = 0;
    channels[c].tremoloDelta = 0;
  }
  tickClock.oldTimerVector = platform::GetInterruptVector(kTimerVector);
  platform::SetInterruptVector(kTimerVector, platform::HandlerAddress(TimerInterrupt));
  ProgramPit(kPlayingDivisor);
  song.tickStep = kTickStep50Hz;
  song.tempo = 125;
  tickClock.tickTempo = 125;
  tickClock.tickPhase = 0;
  tickClock.msPhase = 0;
  tickClock.subTick = kSubTickAfterInstall;
  tickClock.msCounter = 0;
  platform::EnableInterrupts();
}

void RemoveTimer() {
  platform::DisableInterrupts();
  ProgramPit(0);  // 65536: the standard rate
  platform::SetInterruptVector(kTimerVector, tickClock.oldTimerVector);
  platform::EnableInterrupts();
  SilenceVoices();
}

void TimerInterrupt() {
  platform::Out8(kPicCommandPort, kPicEndOfInterrupt);
  platform::EnableInterrupts();
  ++tickClock.subTick;
  if (profile.tempoInWholeHertz ? ShowClockTick() : ExactClockTick()) {
    tickClock.subTick = 0;
    SongTick();
  } else if (tickClock.subTick == kRampDownSubTick)
    RampDownPass();
  else if (tickClock.subTick == kSetUpSubTick)
    SetUpPass();
  if (--tickClock.biosCountdown == 0) {
    tickClock.biosCountdown = kBiosPassOnPeriod;
    platform::ChainInterrupt(tickClock.oldTimerVector);
  }
}

}  // namespace player
