// The show's timeline: two scenes, each a picture that fades in from black
// and a second one that grows out of a point, paced by the vertical retrace
// and brought back into step with the music at four song positions, run
// step by step from the table of show_steps.h.
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/hw/vga.h"
#include "platform/platform.h"
#include "player/player.h"
#include "show/show.h"
#include "show/show_steps.h"

using namespace pictures;
using namespace player;

namespace {

constexpr uint8_t kBlackSlot = 5;       // never loaded: an all-zero palette
constexpr uint8_t kTargetPaletteSlot = 4;
constexpr uint8_t kScenePaletteSlot = 1;

// Samples the song position once per retrace, the order first; ends as soon
// as a GetOrder of `order` is followed by a GetRow of `row`.
void WaitForPosition(uint8_t order, uint8_t row) {
  for (;;) {
    platform::WaitRetrace();
    if (GetOrder() != order) continue;
    if (GetRow() == row) break;
  }
}

// Slot 4's palette up from black over 128 retraces; the scene's palette is
// a step of its own.
void FadeIn() {
  for (uint8_t step = 0; step <= 127; ++step) {
    platform::WaitRetrace();
    CrossfadePalette(kBlackSlot, kTargetPaletteSlot, step);
  }
}

void Zoom(uint8_t slot, uint16_t x, uint16_t y) {
  for (uint16_t s = 4; s <= 127; ++s) {
    platform::WaitRetrace();
    ZoomPicture(slot, x, y, s);
  }
}

void Run(const ShowStep& step) {
  static const char kPictureFile[] = "brontile.dat";
  switch (step.action) {
    case StepAction::kLoadPictures: LoadPictures(kPictureFile); break;
    case StepAction::kGraphicsMode: SetVideoMode(platform::vga::kGraphicsMode); break;
    case StepAction::kBlackPalette: BlackPalette(); break;
    case StepAction::kDrawPicture: DrawPicture(step.picture, step.x, step.y); break;
    case StepAction::kBlackHold: FadeInPalette(kBlackSlot, 1); break;
    case StepAction::kFadeIn: FadeIn(); break;
    case StepAction::kScenePalette: SetPalette(kScenePaletteSlot); break;
    case StepAction::kWaitForPosition: WaitForPosition(step.order, step.row); break;
    case StepAction::kZoom: Zoom(step.picture, step.x, step.y); break;
    case StepAction::kClearScreen: ClearScreen(); break;
  }
}

}  // namespace

void PrepareShow() {
  for (uint8_t slot = 1; slot <= 4; ++slot) pictureSlots[slot - 1].wanted = 1;
}

// Each step of the table, and its mark when it has finished.
void RunShow() {
  for (uint16_t n = 1; n <= kShowStepCount; ++n) {
    const ShowStep& step = kShowSteps[n - 1];
    Run(step);
    const bool waited = step.action == StepAction::kWaitForPosition;
    platform::TraceMark(uint16_t(kMarkShowStep + n), waited ? step.order : kNoPosition,
                        waited ? step.row : kNoPosition);
  }
}

void CloseShow() { SetVideoMode(platform::vga::kTextMode); }
