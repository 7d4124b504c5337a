// The show's timeline: two scenes, each a picture that fades in from black
// and a second one that grows out of a point, paced by the vertical retrace
// and brought back into step with the music at four song positions.
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/hw/vga.h"
#include "platform/platform.h"
#include "player/player.h"
#include "show/show.h"

using namespace pictures;
using namespace player;

namespace {

constexpr uint8_t kBlackSlot = 5;       // never loaded: an all-zero palette
constexpr uint8_t kTargetPaletteSlot = 4;
constexpr uint8_t kScenePaletteSlot = 1;

void Finished(uint16_t step, uint16_t order = 0xFFFF, uint16_t row = 0xFFFF) {
  platform::TraceMark(uint16_t(kMarkShowStep + step), order, row);
}

// Samples the song position once per retrace, the order first; ends as soon
// as a GetOrder of `order` is followed by a GetRow of `row`.
void WaitForPosition(uint16_t step, uint8_t order, uint8_t row) {
  for (;;) {
    platform::WaitRetrace();
    if (GetOrder() != order) continue;
    if (GetRow() == row) break;
  }
  Finished(step, order, row);
}

// Fades slot 4's palette up from black over 128 retraces after a 128-retrace
// black hold, then switches to slot 1's palette at once.
void FadeIn(uint16_t firstStep) {
  FadeInPalette(kBlackSlot, 1);
  Finished(firstStep);
  for (uint8_t step = 0; step <= 127; ++step) {
    platform::WaitRetrace();
    CrossfadePalette(kBlackSlot, kTargetPaletteSlot, step);
  }
  Finished(uint16_t(firstStep + 1));
  SetPalette(kScenePaletteSlot);
  Finished(uint16_t(firstStep + 2));
}

void Zoom(uint16_t step, uint8_t slot, uint16_t x, uint16_t y) {
  for (uint16_t s = 4; s <= 127; ++s) {
    platform::WaitRetrace();
    ZoomPicture(slot, x, y, s);
  }
  Finished(step);
}

}  // namespace

void PrepareShow() {
  for (uint8_t slot = 1; slot <= 4; ++slot) pictureSlots[slot - 1].wanted = 1;
}

void RunShow() {
  static const char kPictureFile[] = "brontile.dat";
  LoadPictures(kPictureFile);
  Finished(1);
  SetVideoMode(platform::vga::kGraphicsMode);
  Finished(2);
  BlackPalette();
  Finished(3);
  DrawPicture(1, 40, 45);
  Finished(4);
  FadeIn(5);
  WaitForPosition(8, 2, 0);
  Zoom(9, 2, 165, 140);
  WaitForPosition(10, 4, 0);

  ClearScreen();
  Finished(11);
  BlackPalette();
  Finished(12);
  DrawPicture(3, 25, 55);
  Finished(13);
  FadeIn(14);
  WaitForPosition(17, 6, 0);
  Zoom(18, 4, 170, 140);
  WaitForPosition(19, 7, 63);
}

void CloseShow() { SetVideoMode(platform::vga::kTextMode); }
