// Costs of the virtual PC's basic operations, in host time.
#include <benchmark/benchmark.h>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/gf1/gf1.h"
#include "platform/hw/gf1.h"
#include "platform/hw/pc.h"
#include "platform/platform.h"

namespace {

namespace gf1 = platform::gf1;
using namespace platform::pc;

void BM_PortAccess(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  m.Run([&] {
    for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x80));
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortAccess);

void Acknowledge() { platform::Out8(kPicCommandPort, kPicEndOfInterrupt); }

// One timer interrupt taken, its handler entered, acknowledged and left.
void BM_DeliveredInterrupt(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  m.Run([&] {
    platform::DisableInterrupts();
    platform::SetInterruptVector(kTimerVector, platform::HandlerAddress(Acknowledge));
    platform::Out8(kPitControlPort, kPitCounter0SquareWave);
    platform::Out8(kPitCounter0Port, 0xA9);  // 1,193
    platform::Out8(kPitCounter0Port, 0x04);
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
  machine::Pc m{machine::MachineConfig{}};
  machine::Gf1 card;
  card.AttachTo(m);
  m.Run([&] {
    const uint16_t base = gf1::kDefaultBasePort;
    platform::Out8(base + gf1::kRegisterSelect, gf1::kReset);
    platform::Out8(base + gf1::kDataHigh, gf1::kRun | gf1::kConverterOn);
    uint32_t address = 0;
    for (auto _ : state) {
      platform::Out8(base + gf1::kRegisterSelect, gf1::kMemoryAddressLow);
      platform::Out16(base + gf1::kData16, uint16_t(address));
      platform::Out8(base + gf1::kRegisterSelect, gf1::kMemoryAddressHigh);
      platform::Out8(base + gf1::kDataHigh, uint8_t(address >> 16));
      platform::Out8(base + gf1::kMemoryData, uint8_t(address));
      address = (address + 1) % gf1::kMemoryBytes;
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleByteUpload);

}  // namespace
