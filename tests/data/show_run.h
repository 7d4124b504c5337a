// The show with its generated files, run headless on the standard PC, as a
// viewer and a listener take it in: every retrace's picture (its hash), the
// pictures it holds, the song's rows as they start, the show's steps and the
// card's sound, all on the one emulated clock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "machine/vga/frame.h"

namespace datacheck {

constexpr double kSoundRate = 44100;

struct ShownFrame {
  uint64_t retrace;
  double ms;      // the retrace's start, since power-on: when the frame is seen
  uint64_t hash;  // of the picture
  bool blank;     // the text screen, or a screen all black
};

struct RowStart {
  int order, row;  // the row that plays (after a pattern break the player reports row 63 meanwhile)
  double ms;       // the song tick that started it
};

struct StepDone {
  int step;
  double ms;
};

struct ShowRun {
  std::vector<ShownFrame> frames;
  // The last frame of every stretch of at least half a second that shows
  // one picture, by its retrace.
  std::map<uint64_t, machine::Frame> held;
  std::vector<RowStart> rows;
  std::vector<StepDone> steps;
  std::vector<int16_t> sound;  // stereo from power-on, kSoundRate frames a second
  int exitCode = -1;

  // When the show finished step `step`; the test fails without it.
  double StepMs(int step) const;
  // When order `order` row `row` first started; the test fails without it.
  double RowMs(int order, int row) const;
};

// voicesMuted: a bit for each of the card's voices left out of the sound.
ShowRun RunShow(uint32_t voicesMuted = 0);
// The whole show, run once for the process.
const ShowRun& TheShow();

// What a viewer sees change: a cut (a new picture at once, between two that
// hold), or the first and the last frame of a motion (a fade or a zoom:
// frames that change one after another, a few unchanged ones allowed
// between, as a fade's darkest steps are).
struct PictureEvent {
  enum Kind { kCut, kMotionStart, kMotionEnd } kind;
  uint64_t retrace;
  double ms;
};
std::vector<PictureEvent> PictureEvents(const ShowRun& run);
const char* KindName(PictureEvent::Kind kind);

// A stretch of unchanged frames from one change to the next (the last one
// to the show's end), and whether it is blank.
struct Hold {
  double fromMs, toMs;
  uint64_t lastRetrace;
  bool blank;
};
std::vector<Hold> Holds(const ShowRun& run);

// Rec. 601 luma of an 8-bit colour, 0..255.
inline double Luma(const uint8_t* rgb) { return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]; }

// The sound as a 44,100 Hz stereo WAV file, for ffmpeg.
void WriteWav(const std::string& path, const std::vector<int16_t>& sound);

}  // namespace datacheck
