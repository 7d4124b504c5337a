#include "player/tick_clock.h"

#include "platform/cpu.h"
#include "platform/hw/pc.h"
#include "platform/ports.h"
#include "player/card_access.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "player/tick_effects.h"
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

void SongTick() {
  tickClock.subTick = 0;
  if (--song.tickCountdown == 0)
    StartRow();
  else
    TickEffects();
}

}  // namespace

void InstallTimer() {
  platform::DisableInterrupts();
  tickClock.biosCountdown = kBiosPassOnPeriod;
  for (uint16_t c = 0; c < module.channelCount; ++c) {
    channels[c].freqControl = 0;
    channels[c].volume = 0;
  }
  tickClock.oldTimerVector = platform::GetInterruptVector(kTimerVector);
  platform::SetInterruptVector(kTimerVector, platform::HandlerAddress(TimerInterrupt));
  ProgramPit(kPlayingDivisor);
  song.tickStep = kTickStep50Hz;
  tickClock.tickPhase = 0;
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
  ++tickClock.msCounter;
  ++tickClock.subTick;
  uint32_t before = tickClock.tickPhase;
  tickClock.tickPhase += song.tickStep;
  if (tickClock.tickPhase < before)
    SongTick();
  else if (tickClock.subTick == kRampDownSubTick)
    RampDownPass();
  else if (tickClock.subTick == kSetUpSubTick)
    SetUpPass();
  if (--tickClock.biosCountdown == 0) {
    tickClock.biosCountdown = kBiosPassOnPeriod;
    platform::ChainInterrupt(tickClock.oldTimerVector);
  }
}

}  // namespace player
