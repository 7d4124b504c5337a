#include "tests/dos/dos_modules.h"

#include <cmath>

#include "player/effect.h"
#include "tests/player/test_support.h"

namespace dos_test {

namespace {

using player_test::ModuleBuilder;
using namespace player;  // the effects by name

ModuleBuilder::Sample LoopedSine() {
  ModuleBuilder::Sample s{.words = 128, .volume = 64, .loopStart = 0, .loopLength = 128};
  for (int i = 0; i < 256; ++i) s.data.push_back(uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 32)))));
  return s;
}

// 3000 samples of a sine of 24 samples a cycle, fading out to 0, not looped:
// the voice stops on a zero byte, so the stopped voice is silent on any card.
ModuleBuilder::Sample FadingSine() {
  ModuleBuilder::Sample s{.words = 1500, .volume = 48};
  for (int i = 0; i < 3000; ++i)
    s.data.push_back(uint8_t(int8_t(std::lround(110 * (1 - i / 3000.0) * std::sin(2 * M_PI * i / 24)))));
  return s;
}

// A triangle of 40 samples a cycle, looped from sample 200 to 600.
ModuleBuilder::Sample LoopedTriangle() {
  ModuleBuilder::Sample s{.words = 300, .volume = 64, .loopStart = 100, .loopLength = 200};
  for (int i = 0; i < 600; ++i) {
    int phase = i % 40;
    s.data.push_back(uint8_t(int8_t((phase < 20 ? phase : 40 - phase) * 9 - 90)));
  }
  return s;
}

ModuleBuilder WithSamples(const char* signature) {
  ModuleBuilder b(signature);
  b.SetSample(1, LoopedSine()).SetSample(2, FadingSine()).SetSample(3, LoopedTriangle());
  return b;
}

}  // namespace

std::vector<uint8_t> SineModule() {
  ModuleBuilder b = WithSamples("M.K.");
  b.Song(2, 0, {0, 1});
  b.Cell(0, 0, 0, 1, 428).Cell(0, 0, 1, 0, 0, kSetSpeed, 0x02);
  b.Cell(1, 0, 1, 0, 0, kSetSpeed, 0x02);
  return b.Build();
}

std::vector<uint8_t> EffectsModule() {
  ModuleBuilder b = WithSamples("6CHN");
  b.Song(2, 0, {0, 1});
  // A note at row r on a channel, its effect repeated on the rows after it
  // while it sounds, then volume 0 at r + 5: rows r + 5 .. r + 7 are silent.
  struct Event {
    int channel, sample, period;
    uint8_t effect, param;
    bool repeat;
  };
  const Event events[] = {
      {0, 1, 428, 0x0, 0x00, false},  // plain
      {1, 1, 320, 0x1, 0x03, true},   // slide up
      {2, 3, 254, 0x4, 0x46, true},   // vibrato
      {3, 1, 339, 0x0, 0x37, true},   // arpeggio
      {4, 3, 453, 0xA, 0x03, true},   // volume slide down
      {5, 1, 381, 0xE, 0x91, false},  // retrigger every tick
      {0, 1, 428, 0x2, 0x04, true},   // slide down
      {1, 2, 300, 0xC, 0x30, false},  // volume 48
      {2, 2, 254, 0x9, 0x04, false},  // sample offset 1024
      {3, 3, 190, 0xE, 0xC1, false},  // cut at tick 1
      {4, 1, 360, 0xE, 0xD1, false},  // delay by a tick
      {5, 3, 226, 0xA, 0x20, true},   // volume slide up (stays at 64)
  };
  int r = 0;
  for (const Event& e : events) {
    int pattern = r / 64, row = r % 64;
    b.Cell(pattern, row, e.channel, uint16_t(e.sample), uint16_t(e.period), e.effect, e.param);
    for (int k = 1; k < 5 && e.repeat; ++k) b.Cell(pattern, row + k, e.channel, 0, 0, e.effect, e.param);
    b.Cell(pattern, row + 5, e.channel, 0, 0, kSetVolume, 0x00);
    r += 8;
  }
  // Tone portamento: a plain note, then a slide towards period 226 on it.
  b.Cell(1, 32, 0, 1, 428).Cell(1, 33, 0, 0, 226, kTonePortamento, 0x10);
  for (int k = 34; k < 37; ++k) b.Cell(1, k, 0, 0, 0, kTonePortamento, 0x10);
  b.Cell(1, 37, 0, 0, 0, kSetVolume, 0x00);
  b.Cell(1, 40, 1, 1, 428).Cell(1, 44, 1, 0, 0, kSetVolume, 0x00);
  b.Cell(1, 47, 2, 0, 0, kPatternBreak, 0x00);  // break: the song starts again
  b.Cell(0, 0, 5, 0, 0, kSetSpeed, 0x02);
  return b.Build();
}

std::vector<uint8_t> EightChannelModule() {
  ModuleBuilder b = WithSamples("8CHN");
  b.Song(3, 0, {0, 1, 2});
  const uint8_t volumes[8] = {64, 48, 32, 56, 40, 64, 24, 52};
  const int samples[8] = {1, 3, 2, 1, 3, 1, 2, 3};
  const uint16_t periods[8] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int c = 0; c < 8; ++c) {
    int pattern = c / 4, row = (c % 4) * 16;
    b.Cell(pattern, row, c, uint16_t(samples[c]), periods[c], 0xC, volumes[c]);
    b.Cell(pattern, row + 12, c, 0, 0, kSetVolume, 0x00);
    b.Cell(2, 0, c, uint16_t(samples[c]), periods[c], 0xC, volumes[c]);
    b.Cell(2, 12, c, 0, 0, kSetVolume, 0x00);
  }
  b.Cell(2, 16, 0, 0, 0, kPatternBreak, 0x00);
  b.Cell(0, 0, 1, 0, 0, kSetSpeed, 0x01);
  return b.Build();
}

std::vector<uint8_t> FinetuneModule() {
  ModuleBuilder b("M.K.");
  b.Song(1, 0, {0});
  b.Cell(0, 0, 1, 0, 0, kSetSpeed, 0x02);
  for (int k = 0; k < 4; ++k) {
    ModuleBuilder::Sample s = LoopedSine();
    s.finetune = uint8_t(kFinetunes[k] & 0x0F);
    b.SetSample(k + 1, s);
    b.Cell(0, 16 * k, 0, k + 1, 428).Cell(0, 16 * k + 12, 0, 0, 0, kSetVolume, 0x00);
  }
  return b.Build();
}

}  // namespace dos_test
