#include "tools/modgen/tuning.h"

#include <stdexcept>

namespace modgen {
namespace {

constexpr uint16_t kPeriods[kNoteCount] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// The player's frequency-control value for a period: 3579364 / p in whole
// hertz, then divided by 43 and rounded.
uint32_t FrequencyControl(uint32_t period) {
  const uint32_t hertz = 3579364 / period;
  const uint32_t scaled = hertz * 100;
  return scaled / 4300 + (scaled % 4300 >= 2150 ? 1 : 0);
}

}  // namespace

uint16_t NotePeriod(int note) {
  if (note < 0 || note >= kNoteCount) throw std::out_of_range("note index outside 0..35");
  return kPeriods[note];
}

double CardRate(int note) {
  const uint32_t step = FrequencyControl(NotePeriod(note)) >> 1;
  return step * 44100.0 / 512.0;
}

}  // namespace modgen
