// Mixing cost of the card with 14 active voices, in ns per voice-frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "machine/gf1/gf1.h"
#include "platform/hw/gf1.h"

namespace {

using namespace platform::gf1;

constexpr uint16_t kBase = kDefaultBasePort;
constexpr int kVoices = kFewestActiveVoices;

class DiscardingSink : public machine::AudioSink {
 public:
  void Frames(const int16_t* interleavedLR, size_t frames, uint32_t) override {
    benchmark::DoNotOptimize(interleavedLR[2 * frames - 1]);
  }
};

struct Card {
  machine::Gf1 gf1{kBase};
  DiscardingSink sink;
  machine::Clocks now = 1;

  void Out8(uint16_t offset, uint8_t value) { gf1.Out8(kBase + offset, value, now++); }
  void Write8(uint8_t reg, uint8_t value) {
    Out8(kRegisterSelect, reg);
    Out8(kDataHigh, value);
  }
  void Write16(uint8_t reg, uint16_t value) {
    Out8(kRegisterSelect, reg);
    gf1.Out16(kBase + kData16, value, now++);
  }
  void Location(uint8_t reg, uint32_t address) {
    Write16(reg, LocationHigh(address));
    Write16(uint8_t(reg + 1), LocationLow(address));
  }

  // 14 looping voices over different samples at different pitches, pans and
  // levels, as a module keeps them busy.
  Card() {
    gf1.SetSink(&sink);
    Write8(kReset, kRun);
    Write8(kActiveVoices, ActiveVoicesSetting(kVoices));
    Write8(kReset, kRun | kConverterOn);
    for (uint32_t i = 0; i < 65536; ++i) {
      Write16(kMemoryAddressLow, uint16_t(i));
      Write8(kMemoryAddressHigh, 0);
      Out8(kMemoryData, uint8_t(int8_t(std::lround(90 * std::sin(i * 0.05)))));
    }
    for (int v = 0; v < kVoices; ++v) {
      Out8(kVoiceSelect, uint8_t(v));
      uint32_t start = uint32_t(v) * 4000;
      Location(kStartHigh, start + 1000);
      Location(kEndHigh, start + 3000 + uint32_t(v) * 100);
      Location(kCurrentHigh, start);
      Write16(kFrequency, uint16_t(150 + v * 47));
      Write16(kVolume, uint16_t(0xC000 + v * 0x200));
      Write8(kPan, uint8_t(v % 16));
      Write8(kRampRate, 63);
      Write8(kVolumeControl, kStopped | kStop);
      Write8(kVoiceControl, kLoop);
    }
  }
};

// Time per voice-frame, shown in seconds with an SI prefix (n = ns).
void ReportPerVoiceFrame(benchmark::State& state, uint64_t frames) {
  state.counters["per_voice_frame"] =
      benchmark::Counter(double(frames * kVoices), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Steady playing: no ramps, the voices loop.
void BM_MixSteady(benchmark::State& state) {
  Card card;
  const machine::Clocks span = machine::kPitHz / 10;  // 4,410 frames
  uint64_t frames = 0;
  for (auto _ : state) {
    uint64_t before = card.gf1.FramesRendered();
    card.now += span;
    card.gf1.RunUntil(card.now);
    frames += card.gf1.FramesRendered() - before;
  }
  ReportPerVoiceFrame(state, frames);
}
BENCHMARK(BM_MixSteady)->Unit(benchmark::kMicrosecond);

// Every voice stopped at its level, as between notes: the card adds one
// constant instead of mixing them.
void BM_MixStill(benchmark::State& state) {
  Card card;
  for (int v = 0; v < kVoices; ++v) {
    card.Out8(kVoiceSelect, uint8_t(v));
    card.Write8(kVoiceControl, kStopped | kStop);
  }
  const machine::Clocks span = machine::kPitHz / 10;
  uint64_t frames = 0;
  for (auto _ : state) {
    uint64_t before = card.gf1.FramesRendered();
    card.now += span;
    card.gf1.RunUntil(card.now);
    frames += card.gf1.FramesRendered() - before;
  }
  ReportPerVoiceFrame(state, frames);
}
BENCHMARK(BM_MixStill)->Unit(benchmark::kMicrosecond);

// As the player drives it: every 20 ms tick, each voice ramps down to silence
// and, 1 ms later, back up to a new level.
void BM_MixWithPlayerRamps(benchmark::State& state) {
  Card card;
  const machine::Clocks tick = machine::kPitHz / 50;
  const machine::Clocks ms = machine::kPitHz / 1000;
  uint64_t frames = 0;
  uint16_t level = 0xD000;
  for (auto _ : state) {
    uint64_t before = card.gf1.FramesRendered();
    for (int v = 0; v < kVoices; ++v) {
      card.Out8(kVoiceSelect, uint8_t(v));
      card.Write8(kVolumeControl, kStopped | kStop);
      card.Write16(kRampStart, 0x4E20);
      card.Write16(kRampEnd, level);
      card.Write8(kVolumeControl, kDecreasing);
    }
    card.now += ms;
    level = level == 0xD000 ? 0xC800 : 0xD000;
    for (int v = 0; v < kVoices; ++v) {
      card.Out8(kVoiceSelect, uint8_t(v));
      card.Write8(kVolumeControl, kStopped | kStop);
      card.Write16(kRampStart, 0x4E20);
      card.Write16(kRampEnd, level);
      card.Write8(kVolumeControl, 0);  // up
    }
    card.now += tick - ms;
    card.gf1.RunUntil(card.now);
    frames += card.gf1.FramesRendered() - before;
  }
  ReportPerVoiceFrame(state, frames);
}
BENCHMARK(BM_MixWithPlayerRamps)->Unit(benchmark::kMicrosecond);

}  // namespace
