#include "frontends/modplay/driver.h"

#include "platform/runtime.h"
#include "player/player.h"
#include "player/player_state.h"

namespace modplay {

namespace {

platform::ExitProc previousExit = nullptr;

// However the program ends, the timer goes back to the BIOS.
void StopPlayerAtExit() {
  player::PlayerStop();
  if (previousExit) previousExit();
}

// Lets emulated time pass as a waiting program does: inside a platform
// call, so that interrupts are taken and, in real time, the span can end.
void Wait(machine::Machine& m, machine::Clocks until) {
  machine::Machine::Call call(m, 0);
  m.WaitUntil(until);
}

}  // namespace

DriverResult PlayModule(machine::Machine& machine, const std::string& name, SongWatch& watch,
                        const std::function<bool()>& stop, const std::function<void()>& onStarted,
                        const std::function<void()>& onWaiting) {
  DriverResult result;
  player::PlayerPowerOn();
  previousExit = platform::SetExitProc(StopPlayerAtExit);
  player::PlayerInit();
  uint8_t pascalName[256];
  pascalName[0] = uint8_t(name.size());
  for (size_t i = 0; i < name.size(); ++i) pascalName[1 + i] = uint8_t(name[i]);
  player::LoadModule(pascalName, 0);
  result.loadResult = player::module.loadError;
  if (!player::flags.moduleLoaded) return result;

  player::PlayerStart();
  watch.Install();
  result.started = true;
  onStarted();
  constexpr machine::Clocks kMillisecond = machine::kPitHz / 1000;
  while (!watch.Done() && !stop()) {
    Wait(machine, machine.Now() + kMillisecond);
    onWaiting();
  }
  player::PlayerStop();
  return result;
}

}  // namespace modplay
