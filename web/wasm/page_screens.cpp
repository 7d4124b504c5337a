// The screens the program has made and the listener has not yet reached.
// The page runs the program ahead of the sound it hears; each retrace's
// screen waits, stamped with the retrace's start, until the sound reaches
// that moment. A screen goes to the script as the adapter holds it: its
// colour numbers and its palette.
#include <emscripten/emscripten.h>

#include <optional>

#include "web/wasm/page_session.h"

namespace {

std::shared_ptr<const machine::IndexedFrame> shown;
uint64_t shownRetrace = 0;
double shownMs = -1;

}  // namespace

using web::TheSession;

extern "C" {

// The newest screen due at emulated time ms: 1 when it differs from the one
// the script has, which web_frame_* then describe.
EMSCRIPTEN_KEEPALIVE int web_take_frame(double ms) {
  auto due = TheSession().screens.TakeDue(web::FromMs(ms));
  if (!due || due->picture == shown) return 0;
  shown = due->picture;
  shownRetrace = due->number;
  shownMs = web::ToMs(due->time);
  return 1;
}
// When the next screen unlike the one taken falls due, in emulated ms; -1 when none waits.
EMSCRIPTEN_KEEPALIVE double web_next_frame_ms() {
  std::optional<machine::Clocks> next = TheSession().screens.NextChange();
  return next ? web::ToMs(*next) : -1;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame_pixels() { return shown ? shown->pixels.data() : nullptr; }
// 256 colours of three bytes: red, green, blue.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame_palette() { return shown ? shown->palette.data() : nullptr; }
EMSCRIPTEN_KEEPALIVE int web_frame_width() { return shown ? shown->width : 0; }
EMSCRIPTEN_KEEPALIVE int web_frame_height() { return shown ? shown->height : 0; }
// The screen's retrace and emulated moment (the program's last screen: the
// retraces started by the moment it ended).
EMSCRIPTEN_KEEPALIVE double web_frame_retrace() { return double(shownRetrace); }
EMSCRIPTEN_KEEPALIVE double web_frame_ms() { return shownMs; }

// For tests: retrace n's screen is the last kept until released, and so
// stays on the canvas once shown.
EMSCRIPTEN_KEEPALIVE void web_hold_at_retrace(double n) { TheSession().holdAt = int64_t(n); }
EMSCRIPTEN_KEEPALIVE void web_release() {
  TheSession().held = false;
  TheSession().holdAt = -1;
}

}  // extern "C"
