// The silent pass of modplay --info's duration for a module the visitor
// gave, run by the page's worker in a virtual PC of its own: the length the
// progress bar shows, and whether the player can load the module at all,
// known before what plays in the page is stopped.
#include <emscripten/emscripten.h>

#include <string>

#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_length.h"
#include "web/wasm/page_session.h"

namespace {

double measuredMs = 0;
int measuredExit = -1;

}  // namespace

extern "C" {

// The pass for the module at /drop/<name>, to its end (with protracker, as
// modplay --protracker plays it). A module the player cannot load is told
// on stderr in modplay's words. Fiber switches lose an export's return
// value, so web_measured_* tell the outcome.
EMSCRIPTEN_KEEPALIVE void web_measure_module(const char* name, int protracker) {
  modplay::Options options;
  options.module = std::string("/drop/") + name;
  options.protracker = protracker != 0;
  std::string dosName;
  machine::MachineConfig config = modplay::ConfigFor(options, dosName);
  modplay::SongLengthPass pass(config, modplay::RequestFor(options, dosName));
  while (pass.Run(machine::kPitHz)) {
  }
  std::optional<machine::Clocks> length = pass.Length();
  measuredMs = length ? web::ToMs(*length) : 0;
  measuredExit = length ? 0 : modplay::Finish(options, pass.Result(), std::string());
}
// The song's length in emulated ms; 0 when the program did not play it.
EMSCRIPTEN_KEEPALIVE double web_measured_ms() { return measuredMs; }
// 0 when the program played the song, else modplay's exit code for the outcome.
EMSCRIPTEN_KEEPALIVE int web_measured_exit() { return measuredExit; }

}  // extern "C"
