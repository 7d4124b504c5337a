// Tells the user, once, that the show drove a sound card that is not there:
// the program computes the card's port from ULTRASND as it always did, and
// a wrong value (2A0, garbage) leaves it writing to a port where no card
// answers, which would otherwise give a silent show and no word.
#pragma once
#include <string>
#include <vector>

#include "machine/core/port_bus.h"

class MissingCardNotice {
 public:
  explicit MissingCardNotice(const std::vector<std::string>& environment);
  // Says so on standard error the first time the bus has seen such a write.
  void Check(const machine::PortBus& bus);

 private:
  std::string ultrasnd_;  // the variable as the program saw it, or "" when unset
  bool set_ = false;
  bool told_ = false;
};
