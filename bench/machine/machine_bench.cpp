// Costs of the virtual PC's basic operations, in host time.
#include <benchmark/benchmark.h>

#include "machine/core/machine.h"
#include "machine/gf1/gf1.h"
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

// One byte of sample memory written as the player writes it: the address
// in two register writes, then the byte, five port accesses in all.
void BM_SampleByteUpload(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  machine::Gf1 card;
  card.AttachTo(m);
  m.Run([&] {
    platform::Out8(0x323, 0x4C);  // reset register: running
    platform::Out8(0x325, 0x03);
    uint32_t address = 0;
    for (auto _ : state) {
      platform::Out8(0x323, 0x43);
      platform::Out16(0x324, uint16_t(address));
      platform::Out8(0x323, 0x44);
      platform::Out8(0x325, uint8_t(address >> 16));
      platform::Out8(0x327, uint8_t(address));
      address = (address + 1) & 0xFFFFF;
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleByteUpload);

}  // namespace
