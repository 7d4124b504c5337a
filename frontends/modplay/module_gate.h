// Before anything plays: the module file read and checked, the refusal or
// the warning told in one line, and --info's description with the song's
// length as this player plays it.
#pragma once
#include <optional>

#include "frontends/module_info/module_layout.h"
#include "frontends/modplay/options.h"
#include "machine/core/clock.h"

namespace modplay {

struct GateResult {
  int exitCode = -1;  // -1: go on and play
  std::optional<module_info::ModuleLayout> layout;  // none when forced past the check
};

GateResult CheckModuleFile(const Options& options);

// What a live run tells of the song: its header and how long it plays.
struct SongFacts {
  std::optional<module_info::ModuleLayout> layout;
  std::optional<machine::Clocks> length;  // none when the program did not start the song
};
SongFacts FactsOf(const Options& options, const GateResult& gate);

// A live run's header: title, format and length, on standard error.
void TellModule(const Options& options, const module_info::ModuleLayout& layout,
                const std::optional<machine::Clocks>& length);

}  // namespace modplay
