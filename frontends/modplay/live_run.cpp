// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames.
#include <cstdio>

#include "frontends/common/live_sound.h"
#include "frontends/modplay/run_common.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

int PlayLive(const Options& options) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!OpenTrace(options, pc.machine, trace)) return 2;

  frontend::LiveSound sound;
  std::string error = sound.Open();
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
    return 2;
  }
  pc.card.SetSink(&sound);
  sound.Start(pc.machine);

  SongWatch watch(WatchFor(options));
  DriverResult driver;
  CatchInterrupt();
  machine::ProgramResult program = pc.machine.Run(
      [&] { driver = PlayModule(pc.machine, dosName, watch, interrupted, [] {}, [] {}); });
  pc.machine.StopRealTime();
  pc.machine.Bus().SetTrace(nullptr);
  return Finish(options, program, driver, interrupted.load());
}

}  // namespace modplay
