// How long a song plays in this player: the program runs on a virtual PC
// with no card, so nothing is mixed, on the same emulated timer, and its
// marks tell from where the song started to the tick it ended.
#pragma once
#include <optional>

#include "frontends/modplay/program_session.h"
#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"

namespace modplay {

// The pass in steps, for a host that must not stop for the whole of it.
class SongLengthPass {
 public:
  SongLengthPass(const machine::MachineConfig& config, const ProgramRequest& request);

  // Runs the pass for up to `clocks` of emulated time; false once it is over.
  bool Run(machine::Clocks clocks);
  // Emulated clocks from the song's start to its end, once the pass is over;
  // none when the program did not start the song (the module could not be
  // loaded).
  std::optional<machine::Clocks> Length() const;
  // How the program ended, once the pass is over.
  const machine::ProgramResult& Result() const { return machine_.Result(); }

 private:
  static ProgramRequest Silent(ProgramRequest request);

  machine::Pc machine_;
  machine::Vga vga_;  // the program idles on its retrace
  ProgramSession session_;
  std::optional<machine::Clocks> started_, ended_;
  bool over_ = false;
};

// The whole pass at once; result, if given, receives how the program ended.
std::optional<machine::Clocks> SongLength(const machine::MachineConfig& config, const ProgramRequest& request,
                                          machine::ProgramResult* result = nullptr);

}  // namespace modplay
