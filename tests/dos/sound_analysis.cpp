/*
 * Measures 16-bit interleaved stereo recordings so that two renderings of the same music can be
 * compared by number. Positions count frames, so frame i has its left sample at 2 * i and its
 * right at 2 * i + 1. One loudness test on either side decides where sound starts, ends and breaks
 * into notes, and each note found is then measured for level.
 */
#include "tests/dos/sound_analysis.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>

namespace dos_test {

std::vector<int16_t> ReadWavSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<int16_t> s(size_t(info.frames) * size_t(info.channels));
  sf_readf_short(f, s.data(), info.frames);
  sf_close(f);
  // Any other format gives the same empty result as a failed open, since the analysis assumes
  // stereo at one rate.
  return info.channels == 2 && info.samplerate == 44100 ? s : std::vector<int16_t>{};
}

namespace {
bool Loud(const std::vector<int16_t>& s, size_t frame, int threshold) {
  return std::abs(int(s[2 * frame])) > threshold || std::abs(int(s[2 * frame + 1])) > threshold;
}
}  // namespace

size_t FirstSound(const std::vector<int16_t>& s, int threshold) {
  for (size_t i = 0; i < s.size() / 2; ++i)
    if (Loud(s, i, threshold)) return i;
  return s.size() / 2;
}

size_t LastSound(const std::vector<int16_t>& s, int threshold) {
  for (size_t i = s.size() / 2; i-- > 0;)
    if (Loud(s, i, threshold)) return i;
  // Silence gives 0 here but the frame count in FirstSound, so last minus first would wrap.
  return 0;
}

double Pitch(const std::vector<int16_t>& s, size_t from, size_t to) {
  size_t first = 0, last = 0, count = 0;
  for (size_t i = from + 1; i < to && i < s.size() / 2; ++i)
    if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  // Rising crossings at frames 100, 200 and 300 enclose two periods: 2 * 44100 / 200 = 441 Hz.
  return count < 2 ? 0 : double(count - 1) * kRate / double(last - first);
}

double LevelDb(const std::vector<int16_t>& s, size_t from, size_t frames, int side) {
  const size_t block = size_t(0.005 * kRate);
  double power = 0;
  for (size_t at = from; at + block <= from + frames; at += block) {
    double sum = 0, squares = 0;
    for (size_t k = at; k < at + block; ++k) {
      sum += s[2 * k + side];
      squares += double(s[2 * k + side]) * s[2 * k + side];
    }
    double mean = sum / double(block);
    // Taking out each block's own mean keeps a constant or slowly drifting offset out of the
    // level.
    power += squares - double(block) * mean * mean;
  }
  return 10 * std::log10(power / double(frames - frames % block) / (32768.0 * 32768.0) + 1e-12);
}

std::vector<Note> Notes(const std::vector<int16_t>& s, int threshold, double gapMs, double bodyMs) {
  const size_t frames = s.size() / 2, gap = size_t(gapMs * kRate / 1000), body = size_t(bodyMs * kRate / 1000),
               skip = size_t(3 * kRate / 1000);
  std::vector<Note> notes;
  // Starting at the full gap lets a sound in the very first frame count as a note.
  size_t quiet = gap, origin = 0;
  for (size_t i = 0; i < frames; ++i) {
    if (!Loud(s, i, threshold)) {
      ++quiet;
      continue;
    }
    if (quiet >= gap && i + skip + body <= frames) {
      if (notes.empty()) origin = i;
      notes.push_back(
          Note{double(i - origin) * 1000 / kRate, LevelDb(s, i + skip, body, 0), LevelDb(s, i + skip, body, 1)});
    }
    quiet = 0;
  }
  return notes;
}

}  // namespace dos_test
