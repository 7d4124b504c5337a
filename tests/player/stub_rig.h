// The player's unit tests without the virtual PC. The test binary is linked
// with a binding of the platform of its own (stub_binding.cpp) in which the
// card's ports are a log and the interrupt flag's calls do nothing, since no
// interrupt is ever due; nothing else of a PC is there, so code under test
// that asks for more fails to link. A test that needs the PC uses Rig
// (test_support.h).
#pragma once
#include <functional>

#include "tests/player/card_log.h"

namespace player_test {

class StubRig {
 public:
  StubRig();
  ~StubRig();
  StubRig(const StubRig&) = delete;
  StubRig& operator=(const StubRig&) = delete;

  // Powers the player on and runs the body on the test's own stack.
  void Run(const std::function<void()>& body);
  CardLog& Card() { return card_; }

 private:
  CardLog card_;
};

}  // namespace player_test
