// A pattern cell: 4 bytes holding a sample number (8 bits, split over bytes
// 0 and 2), a period (12 bits) and an effect with its parameter.
// Host-free and DOS-safe.
#pragma once
#include "formats/protracker_effects.h"
#include "platform/types.h"

namespace protracker {

struct Cell {
  uint8_t sample;   // 0: none
  uint16_t period;  // 0: no note
  Effect effect;
  uint8_t param;
};

constexpr uint16_t kLargestCellPeriod = 0x0FFF;

constexpr Cell DecodeCell(const uint8_t* b) {
  return Cell{uint8_t((b[0] & 0xF0) | (b[2] >> 4)), uint16_t(((b[0] << 8) | b[1]) & 0x0FFF), Effect(b[2] & 0x0F), b[3]};
}

// The period's bits above 12 are not stored.
constexpr void EncodeCell(const Cell& cell, uint8_t* out) {
  out[0] = uint8_t((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F));
  out[1] = uint8_t(cell.period);
  out[2] = uint8_t(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F));
  out[3] = cell.param;
}

}  // namespace protracker
