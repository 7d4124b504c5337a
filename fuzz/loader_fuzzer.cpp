// Feeds bytes to the module loader alone, from a file or from memory (the
// first byte modulo 3 chooses: 0 file, 1 memory, 2 both), with a stand-in
// for the card. Besides the sanitizers' checks: loops end inside their
// samples, each sample of L bytes is L + 1 card writes, the file is closed
// and every DOS block comes back, and a module that the input holds whole
// gives the same tables and card memory from either source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/card_stand_in.h"
#include "fuzz/fuzz_support.h"
#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

struct Loaded {
  uint16_t error;
  player::ModuleInfo module;
  player::SampleTable samples;
  uint8_t songLength, restartPos;
  uint8_t orders[player::kOrderEntries];
  std::vector<uint8_t> patterns;
};

// The stand-in's card memory of a file load and of a memory load, kept
// between runs (a fresh megabyte each run costs more than the load).
std::vector<uint8_t>& CardMemory(bool fromMemory) {
  static std::vector<uint8_t> memories[2] = {std::vector<uint8_t>(platform::gf1::kMemoryBytes),
                                             std::vector<uint8_t>(platform::gf1::kMemoryBytes)};
  return memories[fromMemory];
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "loader fuzzer: %s\n", what);
  std::abort();
}

Loaded Load(const std::vector<uint8_t>& bytes, bool fromMemory) {
  machine::MachineConfig config;
  config.currentDirectory = fuzz::SharedFile().Folder();
  machine::Pc m(config);
  m.DosServices().SetConsoleEcho(nullptr);
  std::vector<uint8_t>& cardMemory = CardMemory(fromMemory);
  std::memset(cardMemory.data(), 0, cardMemory.size());
  fuzz::CardStandIn card(m, platform::gf1::kDefaultBasePort, cardMemory);
  Loaded out{};
  uint32_t freeBefore = 0;
  m.Run([&] {
    using namespace player;
    PlayerPowerOn();
    freeBefore = m.DosServices().FreeParagraphs();
    platform::FarPtr image{0, 0};
    if (fromMemory) {
      image = fuzz::PlaceImage(bytes.data(), bytes.size());
      if (image.segment == 0) return;
      out.error = LoadModuleMemory(image);
    } else {
      out.error = LoadModuleFile(fuzz::SharedFile().Name().c_str(), 0);
    }
    Require(out.error == kLoadOk || out.error == kLoadNoMemory, "a load that opened its source failed to open");
    out.module = module;
    out.samples = sampleTable;
    out.songLength = moduleHeader.songLength;
    out.restartPos = moduleHeader.restartPos;
    std::memcpy(out.orders, moduleHeader.orderTable, sizeof out.orders);
    if (out.error == kLoadOk) {
      out.patterns.resize(loader.patternBytes);
      for (uint32_t at = 0; at < loader.patternBytes; at += 0x8000)
        platform::CopyFromFar(&out.patterns[at],
                              platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), at),
                              uint16_t(std::min<uint32_t>(loader.patternBytes - at, 0x8000)));
      flags.moduleLoaded = 1;
      PlayerFree();
    }
    if (fromMemory) platform::DosRelease(image.segment);
  });
  Require(m.DosServices().OpenFileCount() == 0, "the module file was left open");
  Require(m.DosServices().FreeParagraphs() == freeBefore, "a DOS block was not given back");
  if (out.error == player::kLoadOk) {
    uint64_t writes = 0;
    for (uint16_t s = 0; s < player::kSampleSlots; ++s) {
      const player::SampleTable& t = out.samples;
      Require(t.loopLength[s] == 0 || uint32_t(t.loopStart[s]) + t.loopLength[s] <= t.length[s],
              "a loop reaches past its sample's end");
      if (t.length[s] != 0) writes += t.length[s] + 1u;
    }
    Require(card.SampleWrites() == writes, "the card did not get each sample's bytes and its last byte again");
  }
  return out;
}

bool SameSamples(const player::SampleTable& a, const player::SampleTable& b) {
  return std::memcmp(a.dramStart, b.dramStart, sizeof a.dramStart) == 0 &&
         std::memcmp(a.length, b.length, sizeof a.length) == 0 &&
         std::memcmp(a.volume, b.volume, sizeof a.volume) == 0 &&
         std::memcmp(a.finetune, b.finetune, sizeof a.finetune) == 0 &&
         std::memcmp(a.loopStart, b.loopStart, sizeof a.loopStart) == 0 &&
         std::memcmp(a.loopLength, b.loopLength, sizeof a.loopLength) == 0;
}

bool SameTables(const Loaded& a, const Loaded& b) {
  return a.error == b.error && a.module.channelCount == b.module.channelCount &&
         a.module.masterVolume == b.module.masterVolume &&
         SameSamples(a.samples, b.samples) && a.songLength == b.songLength &&
         a.restartPos == b.restartPos && std::memcmp(a.orders, b.orders, sizeof a.orders) == 0 &&
         a.patterns == b.patterns && CardMemory(false) == CardMemory(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x40000) return -1;
  const int mode = data[0] % 3;
  std::vector<uint8_t> module(data + 1, data + size);
  // A little slack keeps the reads that the file's end cuts short; a sample
  // longer than the 16-bit length takes an input of 64 KB.
  const bool whole = fuzz::BoundSamples(module, 1024);
  if (mode != 1) fuzz::SharedFile().Fill(module.data(), module.size());
  if (mode == 0) Load(module, false);
  if (mode == 1) Load(module, true);
  if (mode == 2) {
    Loaded fromFile = Load(module, false);
    Loaded fromMemory = Load(module, true);
    Require(!whole || SameTables(fromFile, fromMemory), "file and memory image of one module load differently");
  }
  return 0;
}
