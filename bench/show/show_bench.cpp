// How many times faster than real time the whole show renders headless,
// with its generated files: emulated seconds per host second. Once bare,
// once with a frame taken at every retrace as the recorder does (no video
// encoding in either).
#include <benchmark/benchmark.h>

#include <chrono>

#include "machine/pc/standard_pc.h"
#include "platform/runtime.h"
#include "show/show.h"

namespace {

void RunShow(benchmark::State& state, bool frames) {
  double emulated = 0, host = 0;
  for (auto _ : state) {
    machine::MachineConfig config;
    config.currentDirectory = BRONTILE_DATA_DIR;
    machine::StandardPc pc(config);
    pc.machine.DosServices().SetConsoleEcho(nullptr);
    uint64_t frameCount = 0;
    if (frames) pc.vga.SetFrameListener([&](uint64_t, const machine::Frame&) { ++frameCount; });
    auto start = std::chrono::steady_clock::now();
    machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
    pc.card.RunUntil(pc.machine.Now());
    host += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emulated += double(pc.machine.Now()) / double(machine::kPitHz);
    if (result.exitCode != 0) state.SkipWithError("the show did not end normally");
    benchmark::DoNotOptimize(frameCount);
  }
  state.counters["times_real_time"] = emulated / host;
  state.counters["show_seconds"] = emulated / double(state.iterations());
}

void BM_HeadlessShow(benchmark::State& state) { RunShow(state, false); }
void BM_HeadlessShowWithFrames(benchmark::State& state) { RunShow(state, true); }
BENCHMARK(BM_HeadlessShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessShowWithFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
