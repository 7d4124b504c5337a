// Rendering to a WAV file on the emulated clock alone, as fast as the host
// allows, with a progress bar on a terminal.
#include <cstdio>
#include <set>

#include "frontends/common/progress.h"
#include "frontends/modplay/render_target.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_frames.h"
#include "frontends/modplay/song_lines.h"
#include "frontends/modplay/sound_file.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

namespace {

// Emulated time between two looks at the program's marks: as long as the
// progress bar's step, so that each span's own costs (the switches to the
// program's stack and back, the file's write) stay small; a stop signal
// still ends a render at once (a span passes in a fraction of a millisecond).
constexpr machine::Clocks kSpan = machine::kPitHz / 4;

// How far through the song a run is, 0..1: by the time asked for, else by
// the order entries the song has reached.
class SongProgress {
 public:
  SongProgress(const Options& options, int songLength) : stopAtMs_(uint32_t(options.seconds * 1000.0 + 0.5)), length_(songLength) {}
  void See(const std::vector<SongEvent>& events) {
    for (const SongEvent& e : events) {
      if (e.kind != SongEvent::kRow) continue;
      ms_ = e.ms;
      orders_.insert(e.order);
    }
  }
  double Fraction() const {
    if (stopAtMs_) return double(ms_) / stopAtMs_;
    return length_ > 0 ? double(orders_.size()) / length_ : 0;
  }
  uint32_t Ms() const { return ms_; }

 private:
  uint32_t stopAtMs_;
  int length_;
  uint32_t ms_ = 0;
  std::set<uint8_t> orders_;
};

}  // namespace

int RenderWav(const Options& options, int songLength, RenderTarget* target) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  RunOutputs outputs;
  if (!outputs.Open(options, pc.machine)) return kExitWriteFailed;

  SoundFile own;
  SoundFile* shared = target ? target->Shared() : nullptr;
  SoundFile& wav = shared ? *shared : own;
  const std::string& path = options.output.empty() ? options.wav : options.output;
  std::string error = wav.IsOpen() ? "" : wav.Open(path, 44100, options.output.empty());
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  SongFrames song([&](const int16_t* lr, size_t frames) { return wav.Write(lr, frames); });
  OutputShaping output(song);
  pc.card.SetSink(&output);
  ApplyListening(options, pc.card, output);

  ProgramSession session(pc.machine, RequestFor(options, dosName));
  frontend::ProgressBar progress("modplay");
  SongProgress position(options, songLength);
  uint32_t shownMs = 0;
  bool written = true;
  for (bool running = true; running;) {
    running = pc.machine.RunFor(kSpan);
    std::vector<SongEvent> events = session.TakeEvents();
    WriteSongLines(events, options.rows, options.ticks, outputs.lines.Stream());
    written = song.EndSpan(events, pc.machine.Now()) && written;
    position.See(events);
    if (!options.quiet && position.Ms() >= shownMs + 250) {
      shownMs = position.Ms();
      char detail[32];
      std::snprintf(detail, sizeof detail, "%u:%02u", shownMs / 60000, shownMs / 1000 % 60);
      progress.Show(position.Fraction(), detail);
    }
    if (running && (stopSignal.load() != 0 || !written || !outputs.Failure().empty())) pc.machine.RequestQuit();
  }
  // A song that never started (the module did not load, a stop signal
  // came first) leaves no file of its own: only one that was there before,
  // holding a whole WAV of nothing.
  std::string openFailure = song.Started() ? "" : WhyModuleDoesNotOpen(options);
  std::string failure;
  if (shared) {
    // The next module goes on in the same file; one that failed a write is finished here.
    if (song.Started()) target->NoteRendered();
    if (!written) failure = wav.Close();
  } else if (song.Started()) {
    failure = wav.Close();
  } else {
    wav.Discard();
  }
  std::string textFailure = outputs.Close(pc.machine);
  if (failure.empty()) failure = textFailure;
  progress.Finish();
  if (!options.quiet) TellClipping(options, output);
  return Finish(options, pc.machine.Result(), failure, openFailure);
}

}  // namespace modplay
