/*
 * Keeps the latest position, pace and volumes from the song's events and renders them as one line
 * of text. Elapsed time is base_ plus the program's own clock, which begins again at each new
 * start: StartAgainAt notes where the time should stand, and the next row event sets base_ to
 * match. Until Know has brought a length, the duration shows as a question mark, or as infinity
 * for an endless song.
 */
#include "frontends/modplay/status_line.h"

#include <cstdio>

#include "frontends/modplay/terminal.h"
#include "machine/core/clock.h"

namespace modplay {

namespace {

std::string Clock(int64_t ms) {
  if (ms < 0) ms = 0;
  char text[24];
  // Minutes are not split into hours: 3725000 ms gives 62:05.
  std::snprintf(text, sizeof text, "%u:%02u", unsigned(ms / 60000), unsigned(ms / 1000 % 60));
  return text;
}

// A channel's volume (0..63) as one of eight heights, a dot when silent.
const char* Level(uint16_t volume) {
  static const char* const kLevels[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
  // Volume 1 gives 8 / 64 = 0, the lowest bar, and 63 gives 504 / 64 = 7, the highest; 64 would
  // index past the table.
  return volume == 0 ? "\u00b7" : kLevels[volume * 8 / 64];
}

}  // namespace

void StatusLine::Know(const SongTimes& times, bool endless) {
  times_ = times;
  endless_ = endless;
}

void StatusLine::See(const std::vector<SongEvent>& events) {
  for (const SongEvent& e : events) {
    if (e.kind == SongEvent::kRow) {
      // The first row after a new start is pinned to the wanted time: with 60000 to show and the
      // row at 40 ms, base_ becomes 59960, so the clock reads 60000 there and runs on.
      if (restartAt_) {
        base_ = *restartAt_ - int64_t(e.ms);
        restartAt_.reset();
      }
      runMs_ = e.ms;
      order_ = e.order;
      row_ = e.row;
    } else if (e.kind == SongEvent::kTick) {
      // Ticks that come before that first row must not move the clock, which is held at the
      // restart point.
      if (!restartAt_) runMs_ = e.ms;
      volumes_.clear();
      for (const SongEvent::Channel& c : e.channels) volumes_.push_back(c.volume);
    } else if (e.kind == SongEvent::kPace) {
      speed_ = e.speed;
      tempo_ = e.tempo;
    }
  }
}

void StatusLine::StartAgainAt(uint8_t order) {
  uint32_t reached = times_ && order < 128 ? times_->orderStarts[order] : SongLengthPass::kNotReached;
  // ElapsedMs has to be read here, before base_ and runMs_ are overwritten below.
  restartAt_ = reached != SongLengthPass::kNotReached ? int64_t(reached) : int64_t(ElapsedMs());
  order_ = order;
  row_ = 0;
  base_ = *restartAt_;
  runMs_ = 0;
}

uint32_t StatusLine::ElapsedMs() const {
  int64_t ms = base_ + int64_t(runMs_);
  return ms < 0 ? 0 : uint32_t(ms);
}

std::string StatusLine::Text(const Controls& controls, size_t columns) const {
  std::string duration = "?";
  if (endless_) duration = "\u221e";
  else if (times_ && times_->length) duration = Clock(int64_t(*times_->length * 1000 / machine::kPitHz));
  int orders = layout_ ? layout_->songLength : 0;
  int pattern = layout_ && order_ < 128 ? layout_->orders[order_] : 0;
  char text[48];
  std::string channels;
  // A muted channel shows m whatever its volume; bit 0 of the mask is the first channel.
  for (size_t c = 0; c < volumes_.size(); ++c) channels += (controls.muted >> c & 1) ? "m" : Level(volumes_[c]);

  // In the order shown; `keep`: the higher, the longer a field stays as the room narrows.
  struct Field {
    std::string text;
    int keep;
  };
  std::vector<Field> fields;
  fields.push_back({Clock(ElapsedMs()) + " / " + duration, 7});
  std::snprintf(text, sizeof text, "order %u/%d", unsigned(order_), orders);
  fields.push_back({text, 3});
  fields.push_back({"pattern " + std::to_string(pattern), 1});
  std::snprintf(text, sizeof text, "row %02u", unsigned(row_));
  fields.push_back({text, 2});
  std::snprintf(text, sizeof text, "speed %u tempo %u", unsigned(speed_), unsigned(tempo_));
  fields.push_back({text, 0});
  if (!channels.empty()) fields.push_back({channels, 5});
  fields.push_back({"vol " + std::to_string(controls.volumePercent) + "%", 4});
  if (controls.paused) fields.push_back({"[paused]", 6});

  std::string line;
  // Each round drops the fields ranked below `least`: 0 keeps them all, 1 loses the pace, 2 the
  // pattern as well, until at 7 only the time is left, which is cut if even that is too wide.
  for (int least = 0; least <= 7; ++least) {
    line.clear();
    for (const Field& f : fields) {
      if (f.keep < least) continue;
      if (!line.empty()) line += "  ";
      line += f.text;
    }
    // Characters are counted, not bytes: a bar is three bytes in UTF-8 but one column, so size()
    // would drop fields too early.
    if (modplay::Columns(line) <= columns) return line;
  }
  return CutToColumns(line, columns);
}

std::vector<std::string> KeyHelp() {
  return {"keys: space pause    \u2190 \u2192 previous/next order",
          "      n p next/previous file    1-8 mute a channel",
          "      + - volume    q quit    h ? this help"};
}

}  // namespace modplay
