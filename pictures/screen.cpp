/*
 * Drives the VGA palette through the DAC ports and hands mode switches and screen clears to the
 * platform layer. Slot palettes come straight from the picture store, so LoadPictures has to run
 * before they are used. FadeInPalette alone waits for retraces; the other palette routines write
 * at once and leave pacing to their caller.
 */
#include "pictures/screen.h"

#include "pictures/picture_store.h"
#include "platform/bios.h"
#include "platform/far_memory.h"
#include "platform/hw/vga.h"
#include "platform/ports.h"
#include "platform/runtime.h"

namespace pictures {

namespace {

using platform::vga::kDacColours;
using platform::vga::kDacDataPort;
using platform::vga::kDacWriteIndexPort;
constexpr uint16_t kFadeSteps = 64;
constexpr uint16_t kVisibleWords = platform::vga::kGraphicsWidth * platform::vga::kGraphicsHeight / 2;

void WriteColour(uint16_t k, uint8_t red, uint8_t green, uint8_t blue) {
  platform::Out8(kDacWriteIndexPort, uint8_t(k));
  platform::Out8(kDacDataPort, red);
  platform::Out8(kDacDataPort, green);
  platform::Out8(kDacDataPort, blue);
}

}  // namespace

void SetVideoMode(uint16_t mode) { platform::BiosVideo(mode); }

void SetPalette(uint8_t slot) {
  const uint8_t* p = SlotNumber(slot).palette;
  for (uint16_t k = 0; k < kDacColours; ++k) WriteColour(k, p[3 * k], p[3 * k + 1], p[3 * k + 2]);
}

void BlackPalette() {
  for (uint16_t k = 0; k < kDacColours; ++k) WriteColour(k, 0, 0, 0);
}

void CrossfadePalette(uint8_t from, uint8_t to, uint8_t step) {
  const uint8_t* a = SlotNumber(from).palette;
  const uint8_t* b = SlotNumber(to).palette;
  const uint16_t toWeight = step;
  // The weights total 127 while the shift divides by 128, so level 63 in both palettes gives 8001
  // >> 7 = 62, even at steps 0 and 127.
  const uint16_t fromWeight = uint16_t(127 - toWeight);  // wraps for steps above 127
  for (uint16_t k = 0; k < kDacColours; ++k) {
    platform::Out8(kDacWriteIndexPort, uint8_t(k));
    for (uint16_t c = 3 * k; c < 3 * k + 3; ++c)
      platform::Out8(kDacDataPort, uint8_t(uint16_t(a[c] * fromWeight + b[c] * toWeight) >> 7));
  }
}

void FadeInPalette(uint8_t slot, uint8_t delay) {
  const uint8_t* p = SlotNumber(slot).palette;
  for (uint16_t level = 0; level < kFadeSteps; ++level) {
    // A delay of 0 still waits one retrace; the 16-bit counter lets the loop end at delay 255.
    for (uint16_t wait = 0; wait <= delay; ++wait) platform::WaitRetrace();
    for (uint16_t k = 0; k < kDacColours; ++k) {
      platform::Out8(kDacWriteIndexPort, uint8_t(k));
      // Level 63 gives back the stored value exactly; at level 31 a stored 40 becomes 1240 / 63 =
      // 19.
      for (uint16_t c = 3 * k; c < 3 * k + 3; ++c) platform::Out8(kDacDataPort, uint8_t(uint16_t(p[c] * level) / 63));
    }
  }
}

void ClearScreen() { platform::FillFarWords(platform::MakeFar(platform::vga::kGraphicsSegment, 0), 0, kVisibleWords); }

}  // namespace pictures
