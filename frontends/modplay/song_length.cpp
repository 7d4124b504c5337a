#include "frontends/modplay/song_length.h"

#include "machine/vga/vga.h"

namespace modplay {

std::optional<machine::Clocks> SongLength(const machine::MachineConfig& config, const ProgramRequest& request) {
  machine::Machine machine(config);
  machine::Vga vga(machine);  // the program idles on its retrace
  ProgramRequest silent = request;
  silent.markTicks = false;
  ProgramSession session(machine, silent);
  while (machine.RunFor(machine::kPitHz)) {
  }
  std::optional<machine::Clocks> started, ended;
  for (const SongEvent& e : session.TakeEvents()) {
    if (e.kind == SongEvent::kStarted) started = e.at;
    if (e.kind == SongEvent::kEnded) ended = e.at;
  }
  if (!started || !ended) return std::nullopt;
  return *ended - *started;
}

}  // namespace modplay
