// What the page's virtual PC holds between the script's calls: the show, or
// modplay's program for a module the visitor gave, with the sound it made
// since the script last took it, the screens waiting for their sound, and a
// module's rows and voices waiting for theirs. Everything runs on the
// page's one thread; the program's waits yield through Emscripten's fibers.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "frontends/common/frames_awaiting_sound.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/output_shaping.h"
#include "frontends/modplay/program_session.h"
#include "frontends/modplay/song_frames.h"
#include "machine/core/clock.h"
#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"

namespace web {

// The card's frames until the script takes them: interleaved left, right.
class PendingSound : public machine::AudioSink {
 public:
  void Frames(const int16_t* lr, size_t frames, uint32_t rate) override {
    samples.insert(samples.end(), lr, lr + 2 * frames);
    this->rate = rate;
  }
  std::vector<int16_t> samples;
  uint32_t rate = 44100;
};

// A module's song as modplay writes it to a file: the card's output shaped
// as modplay shapes it, and of it only the song's frames, from its start to
// its end, at the card's 44,100 Hz.
struct ModuleSong {
  explicit ModuleSong(PendingSound& pending)
      : frames([&pending](const int16_t* lr, size_t n) {
          pending.samples.insert(pending.samples.end(), lr, lr + 2 * n);
          return true;
        }),
        output(frames) {}
  modplay::Options options;
  modplay::SongFrames frames;
  modplay::OutputShaping output;
  std::unique_ptr<modplay::ProgramSession> program;
  bool started = false;  // the program has loaded the module and started the song
  double startMs = 0;    // when it started the song: the moment of the song's first frame
};

// Something the program's marks told, waiting until the listener hears its moment.
struct Place {
  double ms;
  int order, row;
};
struct Voices {
  double ms;
  uint32_t tickMs;  // the player's millisecond count, as modplay --ticks prints it
  std::vector<modplay::SongEvent::Channel> channels;
};

struct Session {
  std::unique_ptr<machine::StandardPc> pc;
  PendingSound sound;
  frontend::FramesAwaitingSound<machine::IndexedFrame> screens;
  // A test's hold: the screen of this retrace is the last one kept while
  // the program and its sound go on.
  int64_t holdAt = -1;
  bool held = false;
  std::unique_ptr<ModuleSong> module;
  std::deque<Place> places;
  std::deque<Voices> voices;
  Place heardPlace{0, 255, 0};  // order 255 before the first row
  Voices heardVoices{0, 0, {}};
  std::vector<uint16_t> voiceTable;  // the heard voices for the script: period, frequency control, volume, pan
  int exitCode = -1;
};

Session& TheSession();

inline double ToMs(machine::Clocks t) { return double(t) * 1000.0 / machine::kPitHz; }
inline machine::Clocks FromMs(double ms) { return machine::Clocks(ms * machine::kPitHz / 1000.0); }

}  // namespace web
