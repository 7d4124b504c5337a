// A module's place and voices as the listener hears them: the rows and song
// ticks the program's marks told of wait until the sound reaches them.
#include <emscripten/emscripten.h>

#include "web/wasm/page_session.h"

using web::TheSession;

extern "C" {

// Moves the heard place and voices to emulated time ms: the last row and
// tick marked by then. 1 when the voices changed.
EMSCRIPTEN_KEEPALIVE int web_hear_song(double ms) {
  web::Session& s = TheSession();
  while (!s.places.empty() && s.places.front().ms <= ms) {
    s.heardPlace = s.places.front();
    s.places.pop_front();
  }
  bool changed = false;
  while (!s.voices.empty() && s.voices.front().ms <= ms) {
    if (s.voices.front().channels != s.heardVoices.channels) changed = true;
    s.heardVoices = std::move(s.voices.front());
    s.voices.pop_front();
  }
  if (changed) {
    s.voiceTable.clear();
    for (const modplay::SongEvent::Channel& c : s.heardVoices.channels)
      s.voiceTable.insert(s.voiceTable.end(), {c.period, c.freqControl, c.volume, c.pan});
  }
  return changed ? 1 : 0;
}
// The heard row's order and row as the show reads them (order 255 before the first row).
EMSCRIPTEN_KEEPALIVE int web_song_order() { return TheSession().heardPlace.order; }
EMSCRIPTEN_KEEPALIVE int web_song_row() { return TheSession().heardPlace.row; }
// The heard tick's voices, one a channel: period, frequency control, volume, pan.
EMSCRIPTEN_KEEPALIVE int web_voice_count() { return int(TheSession().voiceTable.size() / 4); }
EMSCRIPTEN_KEEPALIVE const uint16_t* web_voices() { return TheSession().voiceTable.data(); }
// The heard tick's millisecond count in the player.
EMSCRIPTEN_KEEPALIVE double web_voice_tick_ms() { return TheSession().heardVoices.tickMs; }

}  // extern "C"
