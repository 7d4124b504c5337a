/*
 * Steps separate read and write cursors through one shared colour table, each passing red, green
 * and blue before the next colour.
 */
#include "machine/vga/dac.h"

namespace machine {

void Dac::SetWriteIndex(uint8_t index) {
  writeIndex_ = index;
  writeComponent_ = 0;
  reading_ = false;
}

void Dac::WriteData(uint8_t level) {
  Component(colours_[writeIndex_], writeComponent_) = level & 0x3F;  // the DAC keeps six bits
  if (++writeComponent_ == 3) {
    writeComponent_ = 0;
    // The 8-bit index wraps, so colour 255 is followed by colour 0.
    ++writeIndex_;
  }
}

void Dac::SetReadIndex(uint8_t index) {
  readIndex_ = index;
  readComponent_ = 0;
  reading_ = true;
}

uint8_t Dac::ReadData() {
  uint8_t level = Component(colours_[readIndex_], readComponent_);
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return level;
}

}  // namespace machine
