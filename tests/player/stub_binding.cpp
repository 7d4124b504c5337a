#include <cstdio>
#include <cstdlib>

#include "platform/cpu.h"
#include "platform/ports.h"
#include "player/player_state.h"
#include "tests/player/stub_rig.h"

namespace player_test {

namespace {

StubRig* current = nullptr;

CardLog& Card() {
  if (!current) {
    std::fprintf(stderr, "a port access outside StubRig::Run\n");
    std::abort();
  }
  return current->Card();
}

}  // namespace

StubRig::StubRig() {
  if (current) std::abort();  // one at a time: the platform is global
  current = this;
}

StubRig::~StubRig() { current = nullptr; }

void StubRig::Run(const std::function<void()>& body) {
  player::PlayerPowerOn();
  body();
}

}  // namespace player_test

namespace platform {

uint8_t In8(uint16_t port) { return player_test::Card().In8(port); }
void Out8(uint16_t port, uint8_t value) { player_test::Card().Out8(port, value); }
uint16_t In16(uint16_t port) { return player_test::Card().In16(port); }
void Out16(uint16_t port, uint16_t value) { player_test::Card().Out16(port, value); }

// No interrupt is ever due: the flag only has to be there.
void DisableInterrupts() {}
void EnableInterrupts() {}

}  // namespace platform
