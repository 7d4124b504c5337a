/*
 * Keeps the first ULTRASND entry of the environment, then compares it with nothing: Check simply
 * polls the bus for a write no device claimed, and after its one message returns at once.
 */
#include "frontends/brontile/missing_card.h"

#include <cstdio>

MissingCardNotice::MissingCardNotice(const std::vector<std::string>& environment) {
  static const std::string kName = "ULTRASND=";
  for (const std::string& s : environment)
    if (s.compare(0, kName.size(), kName) == 0) {
      ultrasnd_ = s.substr(kName.size());
      set_ = true;
      break;
    }
}

void MissingCardNotice::Check(const machine::PortBus& bus) {
  if (told_) return;
  std::optional<uint16_t> port = bus.FirstUnclaimedWrite();
  if (!port) return;
  told_ = true;
  // set_ tells an unset variable from an empty one.
  std::string setting = set_ ? "ULTRASND=" + ultrasnd_ : "ULTRASND is not set";
  std::fprintf(stderr, "brontile: no sound card at port 0x%x; %s (see \"The sound card's port\" in README.md)\n",
               unsigned(*port), setting.c_str());
}
