// Host time of the player's heaviest timer interrupts, on the virtual PC with
// the real card: an 8-channel row start with a new sample on every channel,
// and the set-up pass that follows it. Each must stay well inside 1 ms of
// emulated time; the goal for the host is under 20 µs.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/gf1/gf1.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/tick_clock.h"
#include "player/voice_update.h"
#include "tools/module_writer/module_writer.h"

namespace {

// 8 channels; every row gives every channel a note with a sample other than
// the one before (samples 1 and 2 by turns), so every row start sets up a
// new sample and every set-up pass swaps, repositions and restarts all voices.
std::vector<uint8_t> BusyModule() {
  module_writer::Module m;
  m.signature = "8CHN";
  for (int s = 0; s < 2; ++s) {
    module_writer::Sample sample;
    sample.words = 4096;
    sample.volume = 64;
    sample.loopLength = 2048;
    for (int i = 0; i < 8192; ++i) sample.data.push_back(uint8_t((s * 8192 + i) * 7));
    m.samples.push_back(sample);
  }
  for (int row = 0; row < 64; ++row)
    for (int c = 0; c < 8; ++c)  // vibrato, so the frequency is refreshed too
      m.At(0, row, c) = {uint8_t(1 + (row & 1)), uint16_t(113 + 20 * c + row), player::kVibrato, 0x37};
  return module_writer::Encode(m);
}

// The player, loaded and ready, with the card on the bus.
template <typename Body>
void OnMachine(benchmark::State& state, Body body) {
  machine::Pc m({});
  machine::Gf1 card;
  card.AttachTo(m);
  std::vector<uint8_t> image = BusyModule();
  m.Run([&] {
    player::PlayerPowerOn();
    player::PlayerInit();
    platform::DosResult block = platform::DosAllocate(uint16_t((image.size() + 15) / 16));
    for (size_t done = 0; done < image.size(); done += 0x8000)
      platform::CopyToFar(platform::FarAdvance(platform::MakeFar(block.value, 0), uint32_t(done)), image.data() + done,
                          uint16_t(std::min<size_t>(0x8000, image.size() - done)));
    if (player::LoadModuleMemory(platform::MakeFar(block.value, 0)) != 0) state.SkipWithError("load failed");
    player::song.tickStep = player::kTickStep50Hz;
    body(state);
  });
}

// Sets the clock so that the next interrupt is a song tick that starts a row.
void NextInterruptStartsARow() {
  player::tickClock.tickPhase = 0u - player::song.tickStep;
  player::tickClock.biosCountdown = 1000;
  player::song.counter = uint8_t(player::song.speed - 1);
}

void BM_RowStartInterrupt(benchmark::State& state) {
  OnMachine(state, [](benchmark::State& s) {
    for (auto _ : s) {
      NextInterruptStartsARow();
      player::TimerInterrupt();
    }
  });
}
BENCHMARK(BM_RowStartInterrupt);

void BM_SetUpPassInterrupt(benchmark::State& state) {
  OnMachine(state, [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      NextInterruptStartsARow();
      player::TimerInterrupt();
      player::RampDownPass();
      player::tickClock.subTick = player::kSetUpSubTick - 1;
      player::tickClock.tickPhase = 0;
      s.ResumeTiming();
      player::TimerInterrupt();
    }
  });
}
BENCHMARK(BM_SetUpPassInterrupt);

void BM_PlainInterrupt(benchmark::State& state) {
  OnMachine(state, [](benchmark::State& s) {
    for (auto _ : s) {
      player::tickClock.tickPhase = 0;
      player::tickClock.subTick = 10;
      player::tickClock.biosCountdown = 1000;
      player::TimerInterrupt();
    }
  });
}
BENCHMARK(BM_PlainInterrupt);

}  // namespace
