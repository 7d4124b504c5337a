// Modules for the DOS runs, at speed 1 or 2 so that they are short in real
// time. In the two richer ones each note is followed by silence, so that
// its onset and level can be measured in a recording.
#pragma once
#include <cstdint>
#include <vector>

namespace dos_test {

// A looped 32-sample sine at period 428, speed 2, two patterns.
std::vector<uint8_t> SineModule();
// 6 channels, speed 2: twelve notes with slides, vibrato, arpeggio, volume
// slide and set, retrigger, tone portamento, sample offset, cut, delay and
// a pattern break.
std::vector<uint8_t> EffectsModule();
// 8 channels, speed 1: one note on each channel in turn at its own volume,
// then all eight at once.
std::vector<uint8_t> EightChannelModule();
// 1 channel, speed 2: the looped sine at period 428 with finetune 0, +7, -8
// and +3 in turn, each held 12 rows (480 ms), then silent for 4.
std::vector<uint8_t> FinetuneModule();
constexpr int kFinetunes[] = {0, 7, -8, 3};

}  // namespace dos_test
