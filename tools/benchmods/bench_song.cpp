/*
 * Builds ProTracker modules in memory as a load for timing players. BuildBenchModule turns a
 * layout into a seed, and one Sequence then runs through the whole build: the sample makers draw
 * their noise from it first, then RandomCell draws the pattern cells. Since these steps share the
 * generator's state, adding, dropping or reordering a draw changes what comes after it. RandomCell
 * also needs the number and sizes of the finished samples, so they must exist before the patterns.
 */
#include "tools/benchmods/bench_song.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "formats/protracker_effects.h"
#include "tools/module_writer/module_writer.h"

namespace benchmods {

namespace {

using namespace protracker;

using module_writer::kRows;
// kOrders may name patterns 0 to 7 and nothing higher, since the loop in BuildBenchModule fills no
// others.
constexpr int kPatterns = 8;
// Eight patterns, then the first four again: about 90 s at speed 6.
constexpr std::array<uint8_t, 12> kOrders = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3};

// ProTracker's periods without finetune, C-1 to B-3.
constexpr std::array<uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// A fixed linear congruential sequence: the same modules on every host.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  // Unsigned arithmetic wraps the state modulo 2^32. With such a modulus the low bits repeat
  // quickly, the lowest one just alternating, so the low eight are dropped and 24 bits remain.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }

 private:
  uint32_t state_;
};

// A sample's bytes and loop, in bytes; loopLength 0 plays once.
struct Sample {
  std::vector<int8_t> data;
  int loopStart = 0;
  int loopLength = 0;
  uint8_t volume = 64;
};

// One period of a waveform, `length` bytes: 0 square, 1 saw, 2 triangle, 3 noise.
std::vector<int8_t> Wave(int shape, int length, Sequence& random) {
  std::vector<int8_t> data(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    const int phase = i * 256 / length;  // 0..255
    int v = 0;
    switch (shape) {
      case 0: v = phase < 128 ? 100 : -100; break;
      case 1: v = phase - 128; break;
      case 2: v = phase < 128 ? 2 * phase - 128 : 383 - 2 * phase; break;
      default: v = random.Below(200) - 100; break;
    }
    data[size_t(i)] = int8_t(v > 127 ? 127 : v);
  }
  return data;
}

// A struck sound: a tone of `period` bytes with some noise, decaying to silence.
std::vector<int8_t> Struck(int length, int period, int noise, Sequence& random) {
  std::vector<int8_t> data(static_cast<size_t>(length));
  int level = 120 << 8;
  // The factor has 16 fraction bits: 1200 bytes give 65536 - 436 = 65100, about 0.9933 per byte. A
  // length of 8 or less would make it zero or negative.
  const int decay = 65536 - (8 << 16) / length;  // falls to about 1/3000 over the length
  for (int i = 0; i < length; ++i) {
    const int phase = i % period;
    // A triangle: with period 6 the phases 0 to 5 give -128, -43, 42, 127, 42, -43.
    const int tone = phase < period / 2 ? 4 * phase * 128 / period - 128 : 383 - 4 * phase * 128 / period;
    const int mixed = (tone * (100 - noise) + (random.Below(256) - 128) * noise) / 100;
    data[size_t(i)] = int8_t(std::max(-127, std::min(127, mixed * (level >> 8) / 128)));
    level = int(int64_t(level) * decay >> 16);
  }
  return data;
}

// The eight loops go twice through the four shapes and repeat whole from byte 0. The drums get
// longer and noisier in turn, and keep the default volume and no loop.
std::vector<Sample> ShortLoops(Sequence& random) {
  std::vector<Sample> samples;
  const int lengths[] = {16, 32, 64, 128, 256, 48, 96, 24};
  for (int i = 0; i < 8; ++i) {
    Sample s;
    s.data = Wave(i % 4, lengths[i], random);
    s.loopLength = lengths[i];
    s.volume = uint8_t(40 + 3 * i);
    samples.push_back(std::move(s));
  }
  // Chip tunes keep a few short drums beside their loops.
  for (int i = 0; i < 3; ++i) {
    Sample s;
    s.data = Struck(1200 + 800 * i, 6 + 10 * i, 30 + 30 * i, random);
    samples.push_back(std::move(s));
  }
  return samples;
}

std::vector<Sample> LongSamples(Sequence& random) {
  std::vector<Sample> samples;
  for (int i = 0; i < 10; ++i) {
    Sample s;
    // Even for each i, so the two halves below meet exactly: the second sample has 13600 bytes and
    // loops over bytes 6800 to 13599.
    const int length = 8000 + 5600 * i;  // 8 KB .. 58 KB
    s.data = Struck(length, 20 + 7 * i, 5 + 8 * i, random);
    if (i % 2 == 1) {  // half of them hold on in a long loop over their second half
      s.loopStart = length / 2;
      s.loopLength = length / 2;
    }
    s.volume = uint8_t(48 + i);
    samples.push_back(std::move(s));
  }
  return samples;
}

// A busy row: a new note in about half the cells and an effect in nearly
// all of them, from the whole ProTracker set but the jumps and breaks.
module_writer::Cell RandomCell(Sequence& random, const std::vector<Sample>& samples, int channel) {
  module_writer::Cell c;
  const bool note = random.Below(2) == 0;
  if (note) {
    // Sample numbers count from 1 in a cell. A channel picks among three neighbouring samples,
    // channel 3 among numbers 4 to 6, and the remainder wraps a choice that runs past the list.
    c.sample = uint8_t(1 + (channel + random.Below(3)) % int(samples.size()));
    c.period = kPeriods[size_t(random.Below(int(kPeriods.size())))];
  }
  const auto nibbles = [&](int high, int low) { return uint8_t((high << 4) | low); };
  switch (random.Below(20)) {
    case 0: c.effect = kArpeggio; c.param = nibbles(1 + random.Below(7), 1 + random.Below(7)); break;
    case 1: c.effect = kPortamentoUp; c.param = uint8_t(1 + random.Below(8)); break;
    case 2: c.effect = kPortamentoDown; c.param = uint8_t(1 + random.Below(8)); break;
    case 3: c.effect = kTonePortamento; c.param = uint8_t(4 + random.Below(40)); break;
    case 4: c.effect = kVibrato; c.param = nibbles(2 + random.Below(10), 1 + random.Below(8)); break;
    case 5: c.effect = kTonePortamentoVolumeSlide; c.param = nibbles(0, 1 + random.Below(4)); break;
    case 6: c.effect = kVibratoVolumeSlide; c.param = nibbles(1 + random.Below(3), 0); break;
    case 7: c.effect = kTremolo; c.param = nibbles(2 + random.Below(10), 1 + random.Below(8)); break;
    case 8:
      // Testing note first keeps c.sample - 1 from being used as an index when no sample was
      // chosen. The size limit leaves at least four pages of 256 bytes.
      if (note && samples[c.sample - 1].data.size() > 1024) {
        c.effect = kSampleOffset;
        // Counts 256-byte pages and stays inside the sample: 8000 bytes hold 31 full pages, so the
        // value is 1 to 30 and the furthest start is byte 7680. The longest sample, 58400 bytes,
        // gives at most 227, which still fits a byte.
        c.param = uint8_t(1 + random.Below(int(samples[c.sample - 1].data.size() / 256) - 1));
      }
      break;
    case 9: c.effect = kVolumeSlide; c.param = random.Below(2) ? nibbles(1 + random.Below(4), 0) : nibbles(0, 1 + random.Below(4)); break;
    case 10:
    case 11: c.effect = kSetVolume; c.param = uint8_t(16 + random.Below(49)); break;
    case 12: c.effect = kExtended; c.param = ExtendedParam(kFinePortamentoUp, 1 + random.Below(4)); break;
    case 13: c.effect = kExtended; c.param = ExtendedParam(kFinePortamentoDown, 1 + random.Below(4)); break;
    // The ticks for retrigger, note cut and note delay stay at 4 or below, under the lowest speed
    // of 5 that the patterns set, so they fall inside the row.
    case 14: c.effect = kExtended; c.param = ExtendedParam(kRetrigger, 2 + random.Below(3)); break;
    case 15: c.effect = kExtended; c.param = ExtendedParam(kFineVolumeUp, 1 + random.Below(4)); break;
    case 16: c.effect = kExtended; c.param = ExtendedParam(kFineVolumeDown, 1 + random.Below(4)); break;
    case 17: c.effect = kExtended; c.param = ExtendedParam(kNoteCut, 2 + random.Below(3)); break;
    case 18:
      if (note) {
        c.effect = kExtended;
        c.param = ExtendedParam(kNoteDelay, 1 + random.Below(3));
      }
      break;
    default: break;  // a plain note
  }
  return c;
}

const char* Signature(int channels) {
  switch (channels) {
    case 4: return "M.K.";
    case 6: return "6CHN";
    case 8: return "8CHN";
    default: throw std::invalid_argument("no ProTracker layout for " + std::to_string(channels) + " channels");
  }
}

}  // namespace

std::vector<BenchLayout> BenchLayouts() {
  std::vector<BenchLayout> layouts;
  for (int channels : {4, 6, 8}) {
    const std::string prefix = "bench" + std::to_string(channels);
    layouts.push_back({prefix + "-short.mod", channels, SampleKind::kShortLoops});
    layouts.push_back({prefix + "-long.mod", channels, SampleKind::kLongSamples});
  }
  return layouts;
}

std::vector<uint8_t> BuildBenchModule(const BenchLayout& layout) {
  // Looked up first so that an unsupported channel count throws before any sample is made.
  const char* signature = Signature(layout.channels);
  // Gives each supported layout its own seed: 8 and 9 for four channels, 12 and 13 for six, 16 and
  // 17 for eight.
  Sequence random(uint32_t(layout.channels * 2 + (layout.samples == SampleKind::kLongSamples ? 1 : 0)));
  const std::vector<Sample> samples =
      layout.samples == SampleKind::kShortLoops ? ShortLoops(random) : LongSamples(random);

  module_writer::Module file;
  file.title = layout.name.substr(0, layout.name.find('.'));
  file.signature = signature;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    file.samples.push_back(
        module_writer::PlayableSample("sample " + std::to_string(i + 1), s.data, s.loopStart, s.loopLength, s.volume));
  }
  module_writer::FillUnusedSlots(file);
  file.songLength = uint8_t(kOrders.size());
  file.restart = 127;
  std::copy(kOrders.begin(), kOrders.end(), file.orders.begin());

  // Cells take their draws in the order pattern, row, channel, so swapping these loops would
  // produce a different song.
  for (int p = 0; p < kPatterns; ++p) {
    for (int row = 0; row < kRows; ++row) {
      for (int channel = 0; channel < layout.channels; ++channel) {
        module_writer::Cell c = RandomCell(random, samples, channel);
        // Each pattern sets its pace in its first row: speed 6 or 5, a tempo near 125.
        if (row == 0 && channel == 0) {
          // ProTracker uses one effect for both settings: below 32 the value is ticks per row,
          // from 32 on a tempo, here 110 to 145. They therefore sit in separate channels.
          // Overwriting after RandomCell keeps its note and leaves later draws unchanged.
          c.effect = kSetSpeed;
          c.param = uint8_t(p % 2 ? 5 : 6);
        } else if (row == 0 && channel == 1) {
          c.effect = kSetSpeed;
          c.param = uint8_t(110 + 5 * p);
        }
        file.At(p, row, channel) = c;
      }
    }
  }
  return module_writer::Encode(file);
}

}  // namespace benchmods
