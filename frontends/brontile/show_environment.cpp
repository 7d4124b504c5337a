#include "frontends/brontile/show_environment.h"

#include "machine/core/dos.h"
#include "machine/core/machine.h"

std::vector<std::string> ShowEnvironment() {
  // Each string and its zero byte, then the block's closing zero byte.
  const size_t limit = size_t(machine::Dos::kEnvironmentMaxParagraphs) * 16 - 1;
  std::vector<std::string> kept;
  size_t used = 0;
  for (std::string& s : machine::HostEnvironment()) {
    if (used + s.size() + 1 > limit) break;
    used += s.size() + 1;
    kept.push_back(std::move(s));
  }
  return kept;
}
