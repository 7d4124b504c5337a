// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames.
#include <cstdio>

#include "frontends/common/live_sound.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_lines.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

int PlayLive(const Options& options) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  frontend::TextOutput trace;
  if (!OpenTrace(options, pc.machine, trace)) return kExitWriteFailed;

  frontend::LiveSound sound;
  std::string error = sound.Open();
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
    return kExitNoSoundDevice;
  }
  pc.card.SetSink(&sound);

  ProgramSession session(pc.machine, RequestFor(options, dosName));
  sound.RunProgram(pc.machine, [&] {
    WriteSongLines(session.TakeEvents(), options.rows, options.ticks, stdout);
    if (stopSignal.load() != 0 || !trace.Failure().empty()) pc.machine.RequestQuit();
  });
  WriteSongLines(session.TakeEvents(), options.rows, options.ticks, stdout);
  pc.machine.Bus().SetTrace(nullptr);
  return Finish(options, pc.machine.Result(), trace.Close());
}

}  // namespace modplay
