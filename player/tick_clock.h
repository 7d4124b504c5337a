// The 1 kHz timer interrupt that runs the whole song: song ticks from a
// phase accumulator at the module's tempo, the two voice passes after each
// tick, a millisecond counter, and the pass-on to the previous handler.
#pragma once
#include "platform/types.h"

namespace player {

constexpr uint16_t kPlayingDivisor = 1193;  // 1000.15 Hz
constexpr uint32_t kTickStep50Hz = 0x0CCCCCCC;
constexpr uint16_t kBiosPassOnPeriod = 55;
constexpr uint16_t kSubTickAfterInstall = 20;
constexpr uint16_t kRampDownSubTick = 4;
constexpr uint16_t kSetUpSubTick = 5;
// A ProTracker tick lasts 2.5 / tempo s: 110,250 / tempo of the card's
// frames, cut to a whole frame.
constexpr uint32_t kCardFrameRate = 44100;
inline uint32_t TickFrames(uint16_t tempo) { return 110250u / tempo; }

void InstallTimer();
void RemoveTimer();
void TimerInterrupt();

}  // namespace player
