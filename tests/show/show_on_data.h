// The show with its own generated files (brontile.mod and brontile.dat from
// BRONTILE_DATA_DIR) on the standard PC, its console quiet and its sound
// collected, for the tests that run the real show.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"

namespace show_test {

inline machine::MachineConfig ShowDataConfig() {
  machine::MachineConfig config;
  config.currentDirectory = BRONTILE_DATA_DIR;
  config.timeLimit = machine::FromMilliseconds(300000);
  return config;
}

struct ShowOnData {
  ShowOnData() : pc(ShowDataConfig()) {
    pc.machine.DosServices().SetConsoleEcho(nullptr);
    pc.card.SetSink(&sink);
  }
  machine::CollectingSink sink;
  machine::StandardPc pc;
};

inline uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  return hash;
}

}  // namespace show_test
