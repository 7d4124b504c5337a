// The player's records: everything it keeps between calls, grouped by the
// part of the player that owns it. All of it lives in fixed storage and is
// put back to its power-on values by PlayerPowerOn().
#pragma once
#include "formats/protracker_layout.h"
#include "platform/cpu.h"
#include "platform/far_memory.h"
#include "platform/types.h"
#include "player/effect.h"

namespace player {

constexpr uint16_t kMaxChannels = 8;
constexpr uint16_t kSampleSlots = 31;
constexpr uint16_t kOrderEntries = protracker::kOrderEntries;
constexpr uint16_t kHeaderBytes = protracker::kHeader31Bytes;

// One playback record per song channel; channel n plays on card voice n.
struct ChannelState {
  uint32_t sampleStart;   // card address of the current sample's first byte
  uint16_t freqControl;   // frequency-control value; 0 holds the voice still
  uint16_t volume;        // 0..63
  uint16_t lastVolume;    // the volume at the start of the current tick
  uint16_t finetuneRow;   // PeriodTable row of the current sample
  uint16_t loopStart;     // bytes from the sample start
  uint16_t loopLength;
  uint16_t sampleEnd;     // where playing stops or loops back
  uint16_t period;        // 0: none
  Effect effect;
  uint8_t effectParam;
  uint8_t vibratoPos;
  uint8_t vibratoDepth;
  uint8_t vibratoSpeed;   // speed x 16
  uint16_t portaTarget;
  uint8_t portaSpeed;
  uint16_t rowTick;       // later ticks since the row start or last retrigger
  uint16_t sampleNum;
  uint16_t prevSampleNum;
  uint16_t arpPeriods[3];
  uint16_t arpIndex;
  uint16_t trigger;       // 0 nothing, 1 sample swap, 2 note start
  uint16_t voiceMode;     // voice control for a start: 0 once, or the loop bit
  uint16_t startOffset;
};

// Trigger requests from the tick to the voice passes.
enum : uint16_t { kTriggerNone = 0, kTriggerSwap = 1, kTriggerNote = 2 };

// The song position and tempo. orderPos and row are shared with the
// foreground, which reads their low bytes: write them with SetOrderPos/SetRow.
struct SongState {
  uint16_t orderPos;
  uint16_t row;
  uint16_t speed;
  uint16_t tickCountdown;
  uint16_t breakRow;
  uint32_t rowPtr;
  uint32_t tickStep;
};

struct TickClock {
  uint32_t tickPhase;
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
};

// The module as the rest of the player sees it.
struct ModuleInfo {
  uint16_t channelCount;   // 4, 6 or 8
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
