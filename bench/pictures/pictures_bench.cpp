// Host time of the picture library's heaviest operations and of the VGA's
// frames, on the virtual PC.
#include <benchmark/benchmark.h>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "machine/vga/vga.h"
#include "pictures/drawing.h"
#include "pictures/picture_store.h"
#include "pictures/screen.h"
#include "platform/far_memory.h"
#include "platform/runtime.h"

namespace {

// A w x h picture in slot n, laid out as the loader lays it out.
void PlacePicture(uint8_t n, uint16_t w, uint16_t h) {
  pictures::PictureSlot& slot = pictures::SlotNumber(n);
  // The 16 extra bytes pay for the paragraph skipped when pixels start at the next segment. The
  // sum is narrowed to 16 bits, so w * h + 16 must not exceed 65,535; 313 x 122 asks for 38,202.
  platform::FarPtr block = platform::HeapGetMem(uint16_t(uint32_t(w) * h + 16));
  slot.width = w;
  slot.height = h;
  slot.block = block;
  slot.pixels = uint16_t(block.segment + 1);
  // At width 313 the i / 313 term shifts each row's pattern by one more: pixel 312 gets 136, and
  // pixel 313, the first of row 1, gets 144 instead of 143.
  for (uint32_t i = 0; i < uint32_t(w) * h; ++i)
    platform::PokeByte(platform::MakeFar(slot.pixels, uint16_t(i)), uint8_t(i * 7 + i / 313));
  // Colour components stay in the VGA DAC's 6-bit range, 0 to 63.
  for (int i = 0; i < 768; ++i) slot.palette[i] = uint8_t(i % 64);
  slot.loaded = 1;
}

void BM_ZoomPictureStep127(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  machine::Vga vga{m};
  pictures::PictureLibraryPowerOn();
  m.Run([&] {
    // Placed ahead of the loop, so allocating and filling the picture is not timed.
    PlacePicture(2, 313, 122);
    for (auto _ : state) pictures::ZoomPicture(2, 165, 140, 127);
  });
  state.SetItemsProcessed(state.iterations() * 311 * 121);  // destination pixels
}
BENCHMARK(BM_ZoomPictureStep127)->Unit(benchmark::kMicrosecond);

void BM_CrossfadePalette(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  machine::Vga vga{m};
  pictures::PictureLibraryPowerOn();
  m.Run([&] {
    PlacePicture(4, 16, 16);
    uint8_t step = 0;
    // The mask cycles the step through 0 to 127. The byte counter wraps at 256, a multiple of 128,
    // so the sequence has no jump there.
    for (auto _ : state) pictures::CrossfadePalette(5, 4, uint8_t(step++ & 127));
  });
}
BENCHMARK(BM_CrossfadePalette)->Unit(benchmark::kMicrosecond);

void BM_SetPalette(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  machine::Vga vga{m};
  pictures::PictureLibraryPowerOn();
  m.Run([&] {
    PlacePicture(1, 16, 16);
    for (auto _ : state) pictures::SetPalette(1);
  });
}
BENCHMARK(BM_SetPalette)->Unit(benchmark::kMicrosecond);

// One emulated frame of a headless retrace wait.
void BM_WaitRetrace(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  machine::Vga vga{m};
  m.Run([&] {
    for (auto _ : state) platform::WaitRetrace();
  });
}
BENCHMARK(BM_WaitRetrace)->Unit(benchmark::kMicrosecond);

void BM_VgaSnapshot(benchmark::State& state) {
  machine::Pc m{machine::MachineConfig{}};
  machine::Vga vga{m};
  // Only the 0x13 case sets a mode; the 0x03 case measures the VGA as its constructor leaves it.
  // Snapshots are then taken outside Run, directly from the device.
  if (state.range(0) == 0x13) m.Run([] { pictures::SetVideoMode(0x13); });
  for (auto _ : state) benchmark::DoNotOptimize(vga.Snapshot());
}
BENCHMARK(BM_VgaSnapshot)->Arg(0x13)->Arg(0x03)->Unit(benchmark::kMicrosecond);

}  // namespace
