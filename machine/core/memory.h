// The 1 MiB real-mode address space and the fixed places in it.
#pragma once
#include <cstdint>

#include "machine/core/zeroed_array.h"

namespace machine {

constexpr uint32_t kRealModeBytes = 0x100000;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBiosTickOffset = 0x006C;       // dword, ticks since midnight
constexpr uint16_t kBiosMidnightOffset = 0x0070;   // byte, set when the count wraps
constexpr uint16_t kBiosVideoModeOffset = 0x0049;  // byte, current video mode
constexpr uint16_t kBiosColumnsOffset = 0x004A;    // word, text columns
constexpr uint16_t kBiosCursorOffset = 0x0050;     // page 0 cursor: column, row

class RealModeMemory {
 public:
  RealModeMemory() : bytes_(kRealModeBytes) {}

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & (kRealModeBytes - 1);
  }
  uint8_t Byte(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }
  void SetByte(uint16_t segment, uint16_t offset, uint8_t v) { bytes_[Linear(segment, offset)] = v; }
  uint16_t Word(uint16_t segment, uint16_t offset) const {
    return uint16_t(Byte(segment, offset) | (Byte(segment, uint16_t(offset + 1)) << 8));
  }
  void SetWord(uint16_t segment, uint16_t offset, uint16_t v) {
    SetByte(segment, offset, uint8_t(v));
    SetByte(segment, uint16_t(offset + 1), uint8_t(v >> 8));
  }
  uint32_t Dword(uint16_t segment, uint16_t offset) const {
    return Word(segment, offset) | (uint32_t(Word(segment, uint16_t(offset + 2))) << 16);
  }
  void SetDword(uint16_t segment, uint16_t offset, uint32_t v) {
    SetWord(segment, offset, uint16_t(v));
    SetWord(segment, uint16_t(offset + 2), uint16_t(v >> 16));
  }

 private:
  ZeroedArray<uint8_t> bytes_;
};

}  // namespace machine
