// The player's records: everything it keeps between calls, grouped by the
// part of the player that owns it. All of it lives in fixed storage and is
// put back to its power-on values by PlayerPowerOn().
#pragma once
#include "formats/protracker_layout.h"
#include "platform/cpu.h"
#include "platform/far_memory.h"
#include "platform/types.h"
#include "player/effect.h"
#include "player/profile.h"

namespace player {

constexpr uint16_t kMaxChannels = 8;
constexpr uint16_t kSampleSlots = 31;
constexpr uint16_t kOrderEntries = protracker::kOrderEntries;
constexpr uint16_t kHeaderBytes = protracker::kHeader31Bytes;

// One playback record per song channel; channel n plays on card voice n.
// Both ways of playing (profile.h) use the same record; the fields only
// one of them needs are marked so.
struct ChannelState {
  uint32_t sampleStart;   // card address of the current sample's first byte
  uint16_t freqControl;   // frequency-control value; 0 holds the voice still
  uint16_t volume;        // the channel's volume: 0..63, or 0..64 in ProTracker's way
  uint16_t lastVolume;    // the card's volume at the start of the current tick
  uint16_t finetuneRow;   // PeriodTable row of the current sample
  uint16_t loopStart;     // bytes from the sample start
  uint16_t loopLength;
  uint16_t sampleEnd;     // where playing stops or loops back
  uint16_t period;        // the note's period, slid; 0: none
  uint16_t outPeriod;     // the period the card plays this tick (vibrato, arpeggio)
  Effect effect;
  uint8_t effectParam;
  uint8_t vibratoPos;
  uint8_t vibratoCommand;  // the remembered vibrato: speed << 4 | depth
  uint16_t portaTarget;
  uint8_t portaSpeed;
  uint16_t sampleNum;
  uint16_t prevSampleNum;
  uint16_t trigger;       // 0 nothing, 1 sample swap, 2 note start
  uint16_t voiceMode;     // voice control for a start: 0 once, or the loop bit
  uint16_t startOffset;
  uint16_t cellPeriod;    // the note in the row's cell, 0 none
  // ProTracker's way only.
  int8_t tremoloDelta;     // what the tremolo adds to the volume this tick
  uint16_t playOffset;     // where a note starts, in bytes from the sample's start (9xx moves it)
  uint16_t playLength;     // bytes played from there before the loop takes over
  uint16_t startLength;    // playLength when the voice passes' next note started (9xx moves it after)
  uint16_t loopEnd;        // in bytes from the sample's start; 0 without a loop
  uint8_t tonePortaUp;     // the target lies above in pitch
  uint8_t tremoloPos;
  uint8_t tremoloCommand;
  uint8_t waveControl;     // vibrato waveform in bits 0..2, tremolo's in 4..6 (bit 2 / 6: no reset on a note)
  uint8_t glissando;
  uint8_t offsetMemory;    // the last 9xx's parameter
  uint8_t loopRow;         // E60's row
  uint8_t loopCount;       // E6x repeats left
  // A change the card makes at the voice's next pass over its end: the loop
  // after a whole one-shot sample, or a sample given without a note.
  uint8_t pendingLoop;     // 0 none, 1 a loop region, 2 stop
  uint32_t pendingStart;   // card addresses of the region
  uint32_t pendingEnd;
  uint32_t cardLoopStart;  // the loop start the voice holds
  uint32_t lastLocation;   // where the voice stood at the last pass
  uint8_t noteStarted;     // the voice has played a note
  uint16_t rateCarry;      // the fraction of the card's step the passes owe the voice's rate
};

// Trigger requests from the tick to the voice passes.
enum : uint16_t { kTriggerNone = 0, kTriggerSwap = 1, kTriggerNote = 2 };

// The song position and tempo. orderPos and row are what the foreground
// reads (their low bytes, through GetOrder and GetRow): the order entry and
// row playing, each plus one. Write them with SetOrderPos and SetRow.
struct SongState {
  uint16_t orderPos;
  uint16_t row;
  uint16_t speed;          // ticks a row, 1..31
  uint8_t counter;         // ticks since the row started
  uint8_t songPos;         // the order entry playing
  uint8_t patternPos;      // the row playing; once the tick is over, the next
  uint8_t breakPos;        // the row a jump, a break or a loop goes to
  uint8_t jumpFlag;        // Bxx or Dxx: the next order entry at breakPos
  uint8_t patternPending;  // the next row start begins a pattern
  uint8_t stopped;         // F00
  uint8_t breakFlag;       // E6x jumps back
  uint8_t delay;           // EEx: rows to repeat, from the next row start
  uint8_t delayLeft;
  uint16_t tempo;          // beats a minute: a tick lasts 2.5 / tempo s
  uint32_t tickStep;       // the tempo in whole hertz, as the tick clock's phase step
  uint8_t rowStarted;      // this song tick began a row of a pattern
  uint8_t patternStarted;  // ... the first of a pattern, at order entry startedOrder
  uint8_t startedOrder;
};

struct TickClock {
  uint32_t tickPhase;      // ProTracker: PIT clocks x 44,100 since the last tick
  uint32_t msPhase;        // ProTracker: PIT clocks x 1,000 not yet counted as a millisecond
  uint16_t tickTempo;      // ProTracker: the tempo of the running tick
  uint16_t subTick;
  uint32_t msCounter;
  uint16_t biosCountdown;
  platform::FarPtr oldTimerVector;
};

struct ModuleHeader {
  uint8_t headerBuffer[kHeaderBytes];
  uint8_t songLength;
  uint8_t restartPos;
  uint8_t orderTable[kOrderEntries];
};

// Indexed by sample number minus one.
struct SampleTable {
  uint32_t dramStart[kSampleSlots];
  uint16_t length[kSampleSlots];
  uint16_t volume[kSampleSlots];
  uint16_t finetune[kSampleSlots];
  uint16_t loopStart[kSampleSlots];
  uint16_t loopLength[kSampleSlots];
};

struct LoaderState {
  uint8_t sourceIsMemory;
  uint32_t moduleOffset;
  uint16_t fileHandle;
  platform::FarPtr imageStart;
  platform::FarPtr readPos;
  uint8_t has31Samples;
  uint16_t patternCount;   // 1 + the highest order entry: 1..256
  uint16_t patternSeg;
  uint32_t patternBytes;   // size of the block at patternSeg; 0 while there is none
  uint16_t sampleBuffer;
  uint32_t dramNext;
  uint8_t patternPairs;    // the order entries name pairs of four-channel patterns (FLT8)
};

// The module as the rest of the player sees it.
struct ModuleInfo {
  uint16_t channelCount;   // 4, 6 or 8 (1 to 8 in ProTracker's way)
  uint16_t masterVolume;   // 0..64, shared with the foreground
  uint16_t loadError;
};

struct LifecycleFlags {
  uint8_t cardFound;
  uint8_t moduleLoaded;
  uint8_t playing;
};

struct CardPort {
  uint16_t basePort;
};

// DetectCard's own working storage: the environment's segment, an index
// into it and a length-prefixed text buffer.
struct EnvironmentScan {
  uint16_t envSeg;
  uint16_t index;
  uint8_t text[256];
};

extern ChannelState channels[kMaxChannels];
extern SongState song;
extern TickClock tickClock;
extern ModuleHeader moduleHeader;
extern SampleTable sampleTable;
extern LoaderState loader;
extern ModuleInfo module;
extern LifecycleFlags flags;
extern CardPort card;
extern EnvironmentScan envScan;

// Every player variable back to its power-on value (zero, with the card at
// 0x220 and the master volume at 64); the frequency table is cleared too.
void PlayerPowerOn();

// Song-position writes the foreground may read at any moment.
inline void SetOrderPos(uint16_t v) { platform::StoreShared16(&song.orderPos, v); }
inline void SetRow(uint16_t v) { platform::StoreShared16(&song.row, v); }

}  // namespace player
