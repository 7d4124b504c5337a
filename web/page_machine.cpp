// The virtual PC inside the web page: the show, or modplay's program for a
// module the visitor gave, run in spans that the page's script asks for.
// After each span the script takes the card's new sound; changed screens
// wait in a queue, stamped with their emulated moment, until the sound the
// visitor hears reaches them. Everything runs on the page's one thread; the
// program's waits yield through Emscripten's fibers.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/modplay/program_session.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_length.h"
#include "machine/pc/standard_pc.h"
#include "machine/vga/retrace_timing.h"
#include "platform/runtime.h"
#include "show/show.h"
#include "web/frame_queue.h"

namespace {

// Keeps the card's frames until the script takes them.
class PendingSound : public machine::AudioSink {
 public:
  void Frames(const int16_t* lr, size_t frames, uint32_t rate) override {
    samples.insert(samples.end(), lr, lr + 2 * frames);
    this->rate = rate;
  }
  std::vector<int16_t> samples;
  uint32_t rate = 44100;
};

struct Session {
  std::unique_ptr<machine::StandardPc> pc;
  PendingSound sound;
  web::FrameQueue frames;
  // A test's hold: the frame of this retrace is the last one queued while
  // the program and its sound go on.
  int64_t holdAt = -1;
  bool held = false;
  // Module mode.
  bool module = false;
  modplay::Options options;
  std::unique_ptr<modplay::ProgramSession> program;
  // Before a module plays, the silent pass that tells its length, run in
  // steps so that the page never stops for the whole of it; the module's
  // machine and request wait for it.
  std::unique_ptr<modplay::SongLengthPass> lengthPass;
  machine::MachineConfig moduleConfig;
  modplay::ProgramRequest moduleRequest;
  bool moduleStarted = false;  // loaded and playing
  double lengthMs = 0;         // the song's length in this player, 0 when unknown
  // The rows the program has marked and the listener has not heard yet,
  // and the last one heard (order 255 before the first).
  struct Place {
    double ms;
    int order, row;
  };
  std::deque<Place> places;
  Place heard{0, 255, 0};
  int exitCode = -1;
};

Session session;

double ToMs(machine::Clocks t) { return double(t) * 1000.0 / machine::kPitHz; }

// Ends what runs: no program waits in the middle of a run while another
// starts, since the programs share the player's memory.
void TearDown() {
  session.lengthPass.reset();
  session.program.reset();
  session.pc.reset();
}

void Reset(machine::MachineConfig config) {
  TearDown();
  session.sound.samples.clear();
  session.frames.Clear();
  session.held = false;
  session.holdAt = -1;
  session.module = false;
  session.moduleStarted = false;
  session.lengthMs = 0;
  session.places.clear();
  session.heard = Session::Place{0, 255, 0};
  session.exitCode = -1;
  session.pc = std::make_unique<machine::StandardPc>(std::move(config));
  machine::StandardPc& pc = *session.pc;
  pc.card.SetSink(&session.sound);
  pc.vga.SetFrameListener([](uint64_t n, const machine::Frame& frame) {
    if (session.held) return;
    session.held = int64_t(n) == session.holdAt;
    session.frames.Offer(n, ToMs(machine::RetraceTiming::RetraceStart(n)), frame, session.held);
  });
}

}  // namespace

extern "C" {

// The show from /show (brontile.mod, brontile.dat), with no ULTRASND: the
// card at 0x220.
EMSCRIPTEN_KEEPALIVE void web_start_show() {
  machine::MachineConfig config;
  config.currentDirectory = "/show";
  Reset(config);
  session.pc->machine.Start(platform::AsProgram(ShowMain));
}

// modplay's program for the module at /drop/<name>, until its order list has
// played once (at most ten minutes). First comes the silent pass of modplay
// --info's duration: the script calls web_measure until web_measuring is 0,
// and the program then stands ready for web_run.
EMSCRIPTEN_KEEPALIVE void web_start_module(const char* name) {
  TearDown();
  modplay::Options& options = session.options;
  options = modplay::Options{};
  options.module = std::string("/drop/") + name;
  options.force = true;  // the page's script checks the module itself
  std::string dosName;
  session.moduleConfig = modplay::ConfigFor(options, dosName);
  session.moduleRequest = modplay::RequestFor(options, dosName);
  session.lengthPass = std::make_unique<modplay::SongLengthPass>(session.moduleConfig, session.moduleRequest);
}

// Runs the length pass for `ms` emulated milliseconds; once it is over, puts
// the module's program on a fresh machine.
EMSCRIPTEN_KEEPALIVE void web_measure(double ms) {
  if (!session.lengthPass) return;
  if (session.lengthPass->Run(machine::Clocks(ms * machine::kPitHz / 1000.0))) return;
  std::optional<machine::Clocks> length = session.lengthPass->Length();
  Reset(session.moduleConfig);
  session.module = true;
  session.lengthMs = length ? ToMs(*length) : 0;
  session.program = std::make_unique<modplay::ProgramSession>(session.pc->machine, session.moduleRequest);
}
EMSCRIPTEN_KEEPALIVE int web_measuring() { return session.lengthPass ? 1 : 0; }

// Runs the program for `ms` emulated milliseconds. The span switches to the
// program's fiber and back, which Asyncify does by unwinding this call to
// the script and rewinding it: what the call returns is lost on the way, so
// web_running tells the outcome. Once the program has ended its exit code is
// known, and a module's outcome has been told on stderr as modplay tells it.
EMSCRIPTEN_KEEPALIVE void web_run(double ms) {
  if (!session.pc) return;
  machine::Machine& m = session.pc->machine;
  if (!m.Running()) return;
  bool running = m.RunFor(machine::Clocks(ms * machine::kPitHz / 1000.0));
  if (session.program) {
    for (const modplay::SongEvent& e : session.program->TakeEvents()) {
      if (e.kind == modplay::SongEvent::kStarted) {
        session.moduleStarted = true;
      } else if (e.kind == modplay::SongEvent::kRow) {
        session.places.push_back({ToMs(e.at), e.order, e.row});
      }
    }
  }
  if (running) return;
  session.pc->card.RunUntil(m.Now());
  // The screen as the program left it (its last words, in text mode), which
  // no retrace has shown yet.
  if (!session.held) session.frames.Offer(machine::RetraceTiming::RetracesStartedBy(m.Now()), ToMs(m.Now()),
                                           session.pc->vga.Snapshot());
  if (session.module)
    session.exitCode = modplay::Finish(session.options, m.Result(), std::string());
  else
    session.exitCode = m.Result().exitCode;
  if (m.Result().reason == machine::StopReason::kFault)
    std::fprintf(stderr, "the virtual PC stopped: %s\n", m.Result().fault.c_str());
}

EMSCRIPTEN_KEEPALIVE int web_running() { return session.pc && session.pc->machine.Running() ? 1 : 0; }

// Ends the program as Escape does in the window (a module: as Ctrl-C in modplay).
EMSCRIPTEN_KEEPALIVE void web_quit() {
  if (!session.pc) return;
  session.pc->machine.RequestQuit();
}

// 1 once the module has loaded and started playing.
EMSCRIPTEN_KEEPALIVE int web_module_started() { return session.moduleStarted ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int web_exit_code() { return session.exitCode; }
// The emulated moment the program has reached; the card's sound is complete up to it.
EMSCRIPTEN_KEEPALIVE double web_now_ms() { return session.pc ? ToMs(session.pc->machine.Now()) : 0; }

// The card's frames since the last take: interleaved left, right.
EMSCRIPTEN_KEEPALIVE const int16_t* web_sound_data() { return session.sound.samples.data(); }
EMSCRIPTEN_KEEPALIVE int web_sound_frames() { return int(session.sound.samples.size() / 2); }
EMSCRIPTEN_KEEPALIVE int web_sound_rate() { return int(session.sound.rate); }
EMSCRIPTEN_KEEPALIVE void web_sound_taken() { session.sound.samples.clear(); }

// The newest screen due at emulated time ms, made ready as RGBA at
// web_frame_data: 1 when there is one not shown yet.
EMSCRIPTEN_KEEPALIVE int web_take_frame(double ms) { return session.frames.TakeDue(ms) ? 1 : 0; }
// When the next queued screen falls due, in emulated ms; -1 when none waits.
EMSCRIPTEN_KEEPALIVE double web_next_frame_ms() { return session.frames.NextDueMs(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame_data() { return session.frames.Rgba(); }
EMSCRIPTEN_KEEPALIVE int web_frame_width() { return session.frames.Width(); }
EMSCRIPTEN_KEEPALIVE int web_frame_height() { return session.frames.Height(); }
// The shown screen's retrace and emulated moment (the program's last screen:
// the moment it ended, and the retraces started by then).
EMSCRIPTEN_KEEPALIVE double web_frame_retrace() { return double(session.frames.ShownRetrace()); }
EMSCRIPTEN_KEEPALIVE double web_frame_ms() { return session.frames.ShownMs(); }

// For tests: retrace n's frame is the last queued until released, and so
// stays on the screen once shown.
EMSCRIPTEN_KEEPALIVE void web_hold_at_retrace(double n) { session.holdAt = int64_t(n); }
EMSCRIPTEN_KEEPALIVE int web_held() { return session.held ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void web_release() {
  session.held = false;
  session.holdAt = -1;
}

// The song's place heard at emulated time ms: the last row the program's
// marks told of by then, its order and row as the show reads them (order 255
// before the first row).
EMSCRIPTEN_KEEPALIVE void web_hear_place(double ms) {
  while (!session.places.empty() && session.places.front().ms <= ms) {
    session.heard = session.places.front();
    session.places.pop_front();
  }
}
EMSCRIPTEN_KEEPALIVE int web_song_order() { return session.heard.order; }
EMSCRIPTEN_KEEPALIVE int web_song_row() { return session.heard.row; }
// The module's length as modplay --info tells it, in emulated ms; 0 when unknown.
EMSCRIPTEN_KEEPALIVE double web_module_length_ms() { return session.lengthMs; }

}  // extern "C"
