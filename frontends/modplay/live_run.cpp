// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames.
#include <cstdio>

#include "frontends/common/live_sound.h"
#include "frontends/modplay/run_common.h"
#include "machine/pc/standard_pc.h"
#include "platform/runtime.h"

namespace modplay {

int PlayLive(const Options& options) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  RunOutputs outputs;
  if (!outputs.Open(options, pc.machine)) return kExitWriteFailed;

  frontend::LiveSound sound;
  std::string error = sound.Open();
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
    return kExitNoSoundDevice;
  }
  pc.card.SetSink(&sound);

  SongWatch watch(WatchFor(options, outputs.lines.Stream()));
  DriverResult driver;
  pc.machine.Start(platform::AsProgram([&] {
    driver = PlayModule(
        pc.machine, dosName, watch, [&] { return stopSignal.load() != 0 || !outputs.Failure().empty(); }, [] {},
        [] {});
  }));
  sound.RunProgram(pc.machine, [] {});
  std::string failure = outputs.Close(pc.machine);
  return Finish(options, pc.machine.Result(), driver, failure);
}

}  // namespace modplay
