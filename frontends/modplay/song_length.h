// How long a song plays in this player: the program runs on a virtual PC
// with no card, so nothing is mixed, on the same emulated timer, and its
// marks tell from where the song started to the tick it ended, and when it
// first reached each order entry.
#pragma once
#include <array>
#include <functional>
#include <optional>

#include "frontends/modplay/program_session.h"
#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"

namespace modplay {

// A request that loops without end and without a time never ends its song:
// its pass measures one round of the order list instead.
bool Endless(const ProgramRequest& request);
ProgramRequest MeasuredRequest(ProgramRequest request);

// The pass in steps, for a host that must not stop for the whole of it.
class SongLengthPass {
 public:
  // No player milliseconds known for an order entry.
  static constexpr uint32_t kNotReached = ~0u;

  SongLengthPass(const machine::MachineConfig& config, const ProgramRequest& request);

  // Runs the pass for up to `clocks` of emulated time; false once it is over.
  bool Run(machine::Clocks clocks);
  // Emulated clocks from the song's start to its end, once the pass is over;
  // none when the program did not start the song (the module could not be
  // loaded).
  std::optional<machine::Clocks> Length() const;
  // The player's milliseconds at the first row the song played in each order
  // entry, as far as the pass has gone; kNotReached for an entry not played.
  const std::array<uint32_t, 128>& OrderStarts() const { return orderStarts_; }
  // How the program ended, once the pass is over.
  const machine::ProgramResult& Result() const { return machine_.Result(); }

 private:
  static ProgramRequest Silent(ProgramRequest request);

  machine::Pc machine_;
  machine::Vga vga_;  // the program idles on its retrace
  ProgramSession session_;
  std::optional<machine::Clocks> started_, ended_;
  std::array<uint32_t, 128> orderStarts_;
  bool over_ = false;
};

// What a whole pass found.
struct SongTimes {
  std::optional<machine::Clocks> length;  // as SongLengthPass::Length
  std::array<uint32_t, 128> orderStarts;  // as SongLengthPass::OrderStarts
  bool stopped = false;                   // `stop` ended the pass before the song's end
  machine::ProgramResult result;          // how the program ended
};

// The whole pass at once, for MeasuredRequest(request); `stop` is asked
// after every emulated second whether to give up.
SongTimes SongLength(const machine::MachineConfig& config, const ProgramRequest& request,
                     const std::function<bool()>& stop);

}  // namespace modplay
