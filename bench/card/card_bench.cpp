// Mixing cost of the card with 14 active voices, in ns per voice-frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "machine/gf1/gf1.h"

namespace {

constexpr uint16_t kBase = 0x220;
constexpr int kVoices = 14;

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
    Out8(0x103, reg);
    Out8(0x105, value);
  }
  void Write16(uint8_t reg, uint16_t value) {
    Out8(0x103, reg);
    gf1.Out16(kBase + 0x104, value, now++);
  }
  void Location(uint8_t reg, uint32_t address) {
    Write16(reg, uint16_t(address >> 7));
    Write16(uint8_t(reg + 1), uint16_t(address << 9));
  }

  // 14 looping voices over different samples at different pitches, pans and
  // levels, as a module keeps them busy.
  Card() {
    gf1.SetSink(&sink);
    Write8(0x4C, 1);
    Write8(0x0E, 0xCD);
    Write8(0x4C, 3);
    for (uint32_t i = 0; i < 65536; ++i) {
      Write16(0x43, uint16_t(i));
      Write8(0x44, 0);
      Out8(0x107, uint8_t(int8_t(std::lround(90 * std::sin(i * 0.05)))));
    }
    for (int v = 0; v < kVoices; ++v) {
      Out8(0x102, uint8_t(v));
      uint32_t start = uint32_t(v) * 4000;
      Location(0x02, start + 1000);
      Location(0x04, start + 3000 + uint32_t(v) * 100);
      Location(0x0A, start);
      Write16(0x01, uint16_t(150 + v * 47));
      Write16(0x09, uint16_t(0xC000 + v * 0x200));
      Write8(0x0C, uint8_t(v % 16));
      Write8(0x06, 63);
      Write8(0x0D, 3);
      Write8(0x00, 0x08);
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
    card.Out8(0x102, uint8_t(v));
    card.Write8(0x00, 0x03);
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
      card.Out8(0x102, uint8_t(v));
      card.Write8(0x0D, 3);
      card.Write16(0x07, 0x4E20);
      card.Write16(0x08, level);
      card.Write8(0x0D, 0x40);
    }
    card.now += ms;
    level = level == 0xD000 ? 0xC800 : 0xD000;
    for (int v = 0; v < kVoices; ++v) {
      card.Out8(0x102, uint8_t(v));
      card.Write8(0x0D, 3);
      card.Write16(0x07, 0x4E20);
      card.Write16(0x08, level);
      card.Write8(0x0D, 0x00);
    }
    card.now += tick - ms;
    card.gf1.RunUntil(card.now);
    frames += card.gf1.FramesRendered() - before;
  }
  ReportPerVoiceFrame(state, frames);
}
BENCHMARK(BM_MixWithPlayerRamps)->Unit(benchmark::kMicrosecond);

}  // namespace
