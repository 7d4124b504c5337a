// The VGA's colour look-up table: 256 colours of three 6-bit levels, written
// through a write index and a data port (three components a colour, then on
// to the next) and read back the same way through a read index; the pixel
// mask is applied to colour numbers before the look-up.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/vga.h"

namespace machine {

struct DacColour {
  uint8_t red, green, blue;  // 0..63
  bool operator==(const DacColour&) const = default;
};

class Dac {
 public:
  static constexpr int kColours = platform::vga::kDacColours;
  using Table = std::array<DacColour, kColours>;

  void SetWriteIndex(uint8_t index);
  void WriteData(uint8_t level);
  void SetReadIndex(uint8_t index);
  uint8_t ReadData();
  uint8_t WriteIndex() const { return writeIndex_; }
  // Port 0x3C7 on reading: 3 after a read index was set, 0 after a write index.
  uint8_t State() const { return reading_ ? 0x03 : 0x00; }

  uint8_t PixelMask() const { return mask_; }
  void SetPixelMask(uint8_t mask) { mask_ = mask; }

  void Load(const Table& table) { colours_ = table; }
  const DacColour& Colour(uint8_t index) const { return colours_[index]; }
  const Table& Colours() const { return colours_; }
  // The colour a pixel value shows, through the pixel mask.
  const DacColour& Lookup(uint8_t pixel) const { return colours_[pixel & mask_]; }

 private:
  static uint8_t& Component(DacColour& c, int which) { return which == 0 ? c.red : which == 1 ? c.green : c.blue; }

  Table colours_{};
  uint8_t writeIndex_ = 0, writeComponent_ = 0;
  uint8_t readIndex_ = 0, readComponent_ = 0;
  bool reading_ = false;
  uint8_t mask_ = 0xFF;
};

}  // namespace machine
