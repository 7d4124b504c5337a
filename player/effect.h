// The dispatch tables the player fills by the format's effect names.
#pragma once
#include "formats/protracker_effects.h"
#include "platform/types.h"

namespace player {

// The effect numbers and sub-commands are the format's.
using namespace protracker;

// One handler per effect number (or per sub-command), placed by name;
// numbers left unnamed get `none`. Built by the compiler.
template <typename Handler>
struct EffectTable {
  struct Entry {
    uint8_t number;  // an Effect or an ExtendedEffect
    Handler handler;
  };
  Handler entry[kEffectCount];
  template <unsigned N>
  constexpr EffectTable(Handler none, const Entry (&named)[N]) : entry() {
    for (Handler& h : entry) h = none;
    for (const Entry& e : named) entry[e.number] = e.handler;
  }
  constexpr Handler operator[](uint8_t number) const { return entry[number]; }
};

}  // namespace player
