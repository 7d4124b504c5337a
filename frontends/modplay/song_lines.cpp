/*
 * Turns a batch of song events into text lines in the order given, dropping the kinds not asked
 * for; nothing is kept between calls, so a song can be written batch by batch.
 */
#include "frontends/modplay/song_lines.h"

namespace modplay {

void WriteSongLines(const std::vector<SongEvent>& events, bool rows, bool ticks, std::FILE* out) {
  for (const SongEvent& e : events) {
    if (e.kind == SongEvent::kRow && rows) std::fprintf(out, "%u %u %u\n", e.ms, unsigned(e.order), unsigned(e.row));
    if (e.kind == SongEvent::kTick && ticks) {
      std::fprintf(out, "%u", e.ms);
      for (const SongEvent::Channel& c : e.channels)
        std::fprintf(out, " %u %u %u", unsigned(c.period), unsigned(c.freqControl), unsigned(c.volume));
      std::fputc('\n', out);
    }
  }
}

}  // namespace modplay
