/*
 * Works out the volume and pan gains once, in floating point, and from then on answers each lookup
 * with a masked array read.
 */
#include "machine/gf1/gain_tables.h"

#include <array>
#include <cmath>

namespace machine::gf1 {

namespace {

struct Tables {
  std::array<uint16_t, 4096> volume;
  std::array<uint16_t, 16> panLeft;
  std::array<uint16_t, 16> panRight;

  Tables() {
    // Each step of the 12-bit volume is a factor of 1.002709201.
    volume[0] = 0;
    // Volume 1 still rounds to 1, so only volume 0 is silent; 256 steps down, at 3839, the gain is
    // about half.
    for (int i = 1; i < 4096; ++i) volume[i] = uint16_t(std::lround(65535.0 * std::pow(1.002709201, i - 4095)));
    for (int p = 0; p < 16; ++p) {
      // The squares of both gains sum to unity: pan 7 gives about 0.730 left and 0.683 right.
      panLeft[p] = uint16_t(std::lround(65535.0 * std::sqrt((15 - p) / 15.0)));
      panRight[p] = uint16_t(std::lround(65535.0 * std::sqrt(p / 15.0)));
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

uint16_t VolumeGain(uint16_t volume12) { return TheTables().volume[volume12 & 0xFFF]; }
const uint16_t* VolumeGainTable() { return TheTables().volume.data(); }
uint16_t PanGainLeft(uint8_t pan) { return TheTables().panLeft[pan & 15]; }
uint16_t PanGainRight(uint8_t pan) { return TheTables().panRight[pan & 15]; }

}  // namespace machine::gf1
