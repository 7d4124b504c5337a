// The card's gain laws as lookup tables, unsigned 16-bit with 65,535 standing
// for unity.
#pragma once
#include <cstdint>

namespace machine::gf1 {

// Linear gain of a 12-bit logarithmic volume: 0.0235 dB a step below full
// scale at 4095 (a 96 dB range); volume 0 is silent.
uint16_t VolumeGain(uint16_t volume12);
// All 4096 of them, for loops that look one up every frame.
const uint16_t* VolumeGainTable();

// Constant-power pan, position 0 (left) to 15 (right).
uint16_t PanGainLeft(uint8_t pan);
uint16_t PanGainRight(uint8_t pan);

}  // namespace machine::gf1
