// Before anything plays: the module file read and checked, the refusal or
// the warning told in one line, and --info's description with the song's
// length as this player plays it.
#pragma once
#include <optional>
#include <string>

#include "frontends/module_info/module_layout.h"
#include "frontends/modplay/options.h"
#include "machine/core/clock.h"

namespace modplay {

struct GateResult {
  int exitCode = -1;  // -1: go on and play
  std::optional<module_info::ModuleLayout> layout;  // none when forced past the check
};

GateResult CheckModuleFile(const Options& options);

// What a live run knows of the song before it plays: its header (none when
// forced past the check). Its length is measured while it plays.
struct SongFacts {
  std::optional<module_info::ModuleLayout> layout;
};
SongFacts FactsOf(const Options& options, const GateResult& gate);

// How long the song lasts, in words: none when the program did not start
// it; endless: it loops without end, and `length` is a round's.
std::string LengthText(const std::optional<machine::Clocks>& length, bool endless);

// A live run's header: title, format and length, on standard error.
void TellModule(const Options& options, const module_info::ModuleLayout& layout, const std::string& length);

}  // namespace modplay
