/*
 * Assembles the PC from its parts, taking the card's port from the argument, then the environment,
 * then the card's default.
 */
#include "machine/pc/standard_pc.h"

namespace machine {

std::optional<uint16_t> CardPortFromEnvironment(const std::vector<std::string>& environment) {
  static const std::string kName = "ULTRASND=";
  for (const std::string& s : environment) {
    // The first matching entry decides: if it is malformed, later ones are not tried.
    if (s.compare(0, kName.size(), kName) != 0) continue;
    std::string value = s.substr(kName.size());
    if (value.size() < 3) return std::nullopt;
    uint16_t port = 0;
    for (int i = 0; i < 3; ++i) {
      char c = value[size_t(i)];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      port = uint16_t(port * 16 + digit);
    }
    return port;
  }
  return std::nullopt;
}

// config is copied into machine, not moved, because the card's initialiser reads its environment
// afterwards.
StandardPc::StandardPc(MachineConfig config, std::optional<uint16_t> cardPort)
    : machine(config),
      card(cardPort.value_or(CardPortFromEnvironment(config.environment).value_or(Gf1::kDefaultBasePort))),
      vga(machine) {
  card.AttachTo(machine);
}

}  // namespace machine
