// Costs of the virtual PC's basic operations, in host time.
#include <benchmark/benchmark.h>

#include "machine/core/machine.h"
#include "platform/platform.h"

namespace {

void BM_PortAccess(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  m.Run([&] {
    for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x80));
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortAccess);

void Acknowledge() { platform::Out8(0x20, 0x20); }

// One timer interrupt taken, its handler entered, acknowledged and left.
void BM_DeliveredInterrupt(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  m.Run([&] {
    platform::DisableInterrupts();
    platform::SetInterruptVector(8, platform::HandlerAddress(Acknowledge));
    platform::Out8(0x43, 0x36);
    platform::Out8(0x40, 0xA9);
    platform::Out8(0x40, 0x04);
    platform::EnableInterrupts();
    machine::Machine& pc = machine::CurrentMachine();
    for (auto _ : state) pc.WaitUntil(pc.Now() + 1193);
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeliveredInterrupt);

}  // namespace
