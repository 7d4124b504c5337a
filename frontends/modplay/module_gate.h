// Before anything plays: the module file read and checked, the refusal or
// the warning told in one line, and --info's description with the song's
// length as this player plays it.
#pragma once
#include <optional>

#include "frontends/module_info/module_layout.h"
#include "frontends/modplay/options.h"

namespace modplay {

struct GateResult {
  int exitCode = -1;  // -1: go on and play
  std::optional<module_info::ModuleLayout> layout;  // none when forced past the check
};

GateResult CheckModuleFile(const Options& options);

// A live run's header: title, format and length, on standard error.
void TellModule(const Options& options, const module_info::ModuleLayout& layout);

}  // namespace modplay
