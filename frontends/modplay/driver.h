// modplay's program on the virtual PC: it sets the player up, loads the
// module, starts it, waits while the song plays, and stops it.
#pragma once
#include <functional>
#include <string>

#include "frontends/modplay/song_watch.h"
#include "machine/core/machine.h"

namespace modplay {

struct DriverResult {
  uint16_t loadResult = 0;  // the player's result code: 0, 1 or 3
  bool started = false;
};

// Runs inside Machine::Run. name: the module's file name in the machine's
// current directory. onStarted runs right after PlayerStart; onWaiting after
// every emulated millisecond of the wait. The wait ends early once stop()
// is true.
DriverResult PlayModule(machine::Machine& machine, const std::string& name, SongWatch& watch,
                        const std::function<bool()>& stop, const std::function<void()>& onStarted,
                        const std::function<void()>& onWaiting);

}  // namespace modplay
