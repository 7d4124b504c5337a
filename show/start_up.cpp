// Program start-up and shutdown: subsystems up in a fixed order, one main
// sequence, exit code 0. A fatal error or a Ctrl-C on the way out first stops
// the player, so that its timer interrupt is never left installed.
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/hw/vga.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/player_state.h"
#include "show/show.h"

using namespace pictures;
using namespace player;

namespace {

using platform::vga::IsTextMode;
using platform::vga::kTextMode;

platform::ExitProc previousExitProc;

// Runs however the program ends. After a complete show both actions have
// already happened and change nothing.
void StopOnExit() {
  PlayerStop();
  if (!IsTextMode(platform::BiosGetVideoMode())) platform::BiosVideo(kTextMode);
  platform::SetExitProc(previousExitProc);
}

void PrepareConsole() {
  if (!IsTextMode(platform::BiosGetVideoMode())) platform::BiosVideo(kTextMode);
}

}  // namespace

void ShowMain() {
  PlayerPowerOn();
  PictureLibraryPowerOn();
  previousExitProc = platform::SetExitProc(StopOnExit);
  PrepareConsole();
  PictureLibraryInit();
  DetectCard();

  PrepareShow();
  PlayerInit();
  static const uint8_t kModuleName[] = "\x0C" "brontile.mod";
  LoadModule(kModuleName, 0);
  PlayerStart();
  RunShow();
  PlayerStop();
  CloseShow();
  platform::Halt(0);
}
