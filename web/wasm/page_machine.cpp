// The virtual PC inside the web page: the show, or modplay's program for a
// module the visitor gave, run in spans that the page's script asks for.
// After each span the script takes the card's new sound; changed screens
// and the song's rows and voices wait until the sound the visitor hears
// reaches them (page_screens.cpp, page_song.cpp).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "frontends/modplay/run_common.h"
#include "machine/gf1/gf1.h"
#include "machine/vga/retrace_timing.h"
#include "platform/runtime.h"
#include "show/show.h"
#include "web/wasm/page_session.h"

namespace web {

namespace {

// A module runs in the spans modplay renders it in, so that the song's
// first frame falls where modplay's does.
constexpr machine::Clocks kModuleSpan = machine::kPitHz / 20;

Session session;

// Ends what runs: no program waits in the middle of a run while another
// starts, since the programs share the player's memory.
void Reset() {
  session.module.reset();
  session.pc.reset();
  session.sound.samples.clear();
  session.screens.Clear();
  session.held = false;
  session.holdAt = -1;
  session.places.clear();
  session.voices.clear();
  session.heardPlace = Place{0, 255, 0};
  session.heardVoices = Voices{0, 0, {}};
  session.voiceTable.clear();
  session.exitCode = -1;
}

void KeepScreen(uint64_t n) {
  if (session.held) return;
  session.held = int64_t(n) == session.holdAt;
  session.screens.Add(n, session.pc->vga.IndexedSnapshot(), session.held);
}

void TakeSongEvents(machine::Clocks now) {
  ModuleSong& song = *session.module;
  std::vector<modplay::SongEvent> events = song.program->TakeEvents();
  song.frames.EndSpan(events, now);
  for (const modplay::SongEvent& e : events) {
    if (e.kind == modplay::SongEvent::kStarted && !song.started) {
      song.started = true;
      song.startMs = ToMs(e.at);
    }
    if (e.kind == modplay::SongEvent::kRow) session.places.push_back({ToMs(e.at), e.order, e.row});
    if (e.kind == modplay::SongEvent::kTick) session.voices.push_back({ToMs(e.at), e.ms, e.channels});
  }
  // A page that stops listening (a hidden tab) must not pile them up.
  constexpr size_t kMostWaiting = 1024;
  while (session.places.size() > kMostWaiting) session.places.pop_front();
  while (session.voices.size() > kMostWaiting) session.voices.pop_front();
}

void Ended() {
  machine::Machine& m = session.pc->machine;
  if (session.module) {
    session.exitCode = modplay::Finish(session.module->options, m.Result(), std::string());
    return;
  }
  session.pc->card.RunUntil(m.Now());
  // The screen as the program left it (its last words, in text mode), which
  // no retrace has shown yet.
  if (!session.held)
    session.screens.Add(machine::RetraceTiming::RetracesStartedBy(m.Now()), session.pc->vga.IndexedSnapshot());
  session.exitCode = m.Result().exitCode;
  if (m.Result().reason == machine::StopReason::kFault)
    std::fprintf(stderr, "the virtual PC stopped: %s\n", m.Result().fault.c_str());
}

}  // namespace

Session& TheSession() { return session; }

}  // namespace web

using web::session;

extern "C" {

// The show from /show (brontile.mod, brontile.dat), with no ULTRASND: the
// card at 0x220.
EMSCRIPTEN_KEEPALIVE void web_start_show() {
  web::Reset();
  machine::MachineConfig config;
  config.currentDirectory = "/show";
  session.pc = std::make_unique<machine::StandardPc>(config);
  session.pc->card.SetSink(&session.sound);
  session.pc->vga.SetRetraceListener(web::KeepScreen);
  session.pc->machine.Start(platform::AsProgram(ShowMain));
}

// modplay's program for the module at /drop/<name>, as `modplay -o` plays
// it (with protracker, `modplay --protracker -o`): until its order list has
// played once (at most ten minutes), on the same PC, checked by the program
// as modplay checks it, with each song tick marked for the voices (which
// changes nothing of the sound).
EMSCRIPTEN_KEEPALIVE void web_start_module(const char* name, int protracker) {
  web::Reset();
  session.module = std::make_unique<web::ModuleSong>(session.sound);
  web::ModuleSong& song = *session.module;
  song.options.module = std::string("/drop/") + name;
  song.options.protracker = protracker != 0;
  std::string dosName;
  session.pc = std::make_unique<machine::StandardPc>(modplay::ConfigFor(song.options, dosName),
                                                     machine::Gf1::kDefaultBasePort);
  session.pc->card.SetSink(&song.output);
  modplay::ApplyListening(song.options, session.pc->card, song.output);
  modplay::ProgramRequest request = modplay::RequestFor(song.options, dosName);
  request.markTicks = true;
  song.program = std::make_unique<modplay::ProgramSession>(session.pc->machine, request);
}

// Runs the program for `ms` emulated milliseconds (a module: in whole spans
// of 50 ms, at least one). A span switches to the program's fiber and back,
// which Asyncify does by unwinding this call to the script and rewinding
// it: what the call returns is lost on the way, so web_running tells the
// outcome. Once the program has ended its exit code is known, and a
// module's outcome has been told on stderr as modplay tells it.
EMSCRIPTEN_KEEPALIVE void web_run(double ms) {
  if (!session.pc) return;
  machine::Machine& m = session.pc->machine;
  if (!m.Running()) return;
  bool running = true;
  if (session.module) {
    const machine::Clocks until = m.Now() + web::FromMs(ms);
    do {
      running = m.RunFor(web::kModuleSpan);
      web::TakeSongEvents(m.Now());
    } while (running && m.Now() < until);
  } else {
    running = m.RunFor(web::FromMs(ms));
  }
  if (!running) web::Ended();
}

// The longest module name the program's command tail has room for.
EMSCRIPTEN_KEEPALIVE int web_longest_name() { return int(modplay::kLongestDosName); }

EMSCRIPTEN_KEEPALIVE int web_running() { return session.pc && session.pc->machine.Running() ? 1 : 0; }

// Ends the program as Escape does in the window (a module: as Ctrl-C in modplay).
EMSCRIPTEN_KEEPALIVE void web_quit() {
  if (session.pc) session.pc->machine.RequestQuit();
}

// 1 once the module has loaded and started playing.
EMSCRIPTEN_KEEPALIVE int web_module_started() { return session.module && session.module->started ? 1 : 0; }
// The emulated moment of the song's first frame, the first the script takes.
EMSCRIPTEN_KEEPALIVE double web_song_start_ms() { return session.module ? session.module->startMs : 0; }

EMSCRIPTEN_KEEPALIVE int web_exit_code() { return session.exitCode; }
// The emulated moment the program has reached; the card's sound is complete up to it.
EMSCRIPTEN_KEEPALIVE double web_now_ms() { return session.pc ? web::ToMs(session.pc->machine.Now()) : 0; }

// The card's frames since the last take: interleaved left, right.
EMSCRIPTEN_KEEPALIVE const int16_t* web_sound_data() { return session.sound.samples.data(); }
EMSCRIPTEN_KEEPALIVE int web_sound_frames() { return int(session.sound.samples.size() / 2); }
EMSCRIPTEN_KEEPALIVE int web_sound_rate() { return int(session.sound.rate); }
EMSCRIPTEN_KEEPALIVE void web_sound_taken() { session.sound.samples.clear(); }

}  // extern "C"
