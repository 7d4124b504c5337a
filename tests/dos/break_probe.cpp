// BREAK.COM FILE.MOD: starts the player on the module, then raises INT 23h
// as DOS does when it sees Ctrl-C. The program's Ctrl-C handler must run the
// exit procedure, which stops the player and says so, and end the program
// with exit code 255; returning here would print "not ended" and exit 1.
#include "platform/dos/dos_extra.h"
#include "platform/dos/program.h"
#include "platform/runtime.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

platform::ExitProc previousExit;

void StopPlayerAtExit() {
  player::PlayerStop();
  platform::ConsoleWriteLine(player::flags.playing ? "still playing" : "player stopped");
  platform::SetExitProc(previousExit);
}

}  // namespace

void ProgramMain() {
  char tail[64];
  platform::DosCommandTail(tail, sizeof tail);
  uint8_t name[64];
  uint8_t length = 0;
  while (tail[length] && tail[length] != ' ' && length < 62) {
    name[1 + length] = uint8_t(tail[length]);
    ++length;
  }
  name[0] = length;
  player::PlayerPowerOn();
  previousExit = platform::SetExitProc(StopPlayerAtExit);
  player::DetectCard();
  player::PlayerInit();
  player::LoadModule(name, 0);
  player::PlayerStart();
  if (!player::flags.playing) {
    platform::ConsoleWriteLine("not playing");
    platform::Halt(2);
  }
  while (player::GetClock() < 500) {
  }
  asm volatile("int $0x23");
  platform::ConsoleWriteLine("not ended");
  platform::Halt(1);
}
