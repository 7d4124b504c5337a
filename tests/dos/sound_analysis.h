// Measurements on 44,100 Hz stereo 16-bit sound (interleaved left, right):
// the pitch of a steady tone, and the notes of a piece whose notes are
// separated by silence (where each starts, how loud it is on each side).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos_test {

constexpr double kRate = 44100.0;

std::vector<int16_t> ReadWavSamples(const std::string& path);

// Frames from the first whose level on either side exceeds threshold.
size_t FirstSound(const std::vector<int16_t>& s, int threshold);
size_t LastSound(const std::vector<int16_t>& s, int threshold);

// Cycles per second of the left channel from its upward zero crossings in
// frames [from, to).
double Pitch(const std::vector<int16_t>& s, size_t from, size_t to);

// The level of what is heard on one side (0 left, 1 right) over frames
// [from, from + frames): RMS in dB re full scale, with each 5 ms block's
// mean removed (a voice whose frequency is set to 0 holds a sample value,
// and where it holds depends on the moment of the write, to the sample).
double LevelDb(const std::vector<int16_t>& s, size_t from, size_t frames, int side);

struct Note {
  double onsetMs;          // from the first note's onset
  double leftDb, rightDb;  // RMS level over the note's body, dB re full scale
};

// Notes: a rise above threshold after at least gapMs of sound below it; the
// level is LevelDb from 3 ms after the onset for bodyMs.
std::vector<Note> Notes(const std::vector<int16_t>& s, int threshold, double gapMs, double bodyMs);

}  // namespace dos_test
