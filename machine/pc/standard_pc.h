// The PC the show was made for: the PC with a GF1 card at the port that the
// environment's ULTRASND names (0x220 without one) and a VGA.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/gf1/gf1.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"

namespace machine {

// The card's base port as ULTRASND=PPP,... gives it (three hexadecimal
// digits), if the environment holds a well-formed one.
std::optional<uint16_t> CardPortFromEnvironment(const std::vector<std::string>& environment);

class StandardPc {
 public:
  // cardPort: where the card sits; by default where ULTRASND says, else 0x220.
  explicit StandardPc(MachineConfig config, std::optional<uint16_t> cardPort = std::nullopt);

  Pc machine;
  Gf1 card;
  Vga vga;
};

}  // namespace machine
