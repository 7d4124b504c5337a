#include "frontends/modplay/status_line.h"

#include <cstdio>

namespace modplay {

namespace {

std::string Clock(uint32_t ms) {
  char text[16];
  std::snprintf(text, sizeof text, "%u:%02u", ms / 60000, ms / 1000 % 60);
  return text;
}

// A channel's volume (0..63) as one of eight heights, a dot when silent.
const char* Level(uint16_t volume) {
  static const char* const kLevels[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
  return volume == 0 ? "\u00b7" : kLevels[volume * 8 / 64];
}

}  // namespace

void StatusLine::See(const std::vector<SongEvent>& events) {
  for (const SongEvent& e : events) {
    if (e.kind == SongEvent::kRow) {
      ms_ = e.ms;
      order_ = e.order;
      row_ = e.row;
    } else if (e.kind == SongEvent::kTick) {
      ms_ = e.ms;
      volumes_.clear();
      for (const SongEvent::Channel& c : e.channels) volumes_.push_back(c.volume);
    } else if (e.kind == SongEvent::kPace) {
      speed_ = e.speed;
      tempo_ = e.tempo;
    }
  }
}

std::string StatusLine::Text(const Controls& controls) const {
  std::string line = Clock(ms_) + " / " + (durationMs_ ? Clock(*durationMs_) : std::string("?"));
  char position[96];
  int orders = layout_ ? layout_->songLength : 0;
  int pattern = layout_ && order_ < 128 ? layout_->orders[order_] : 0;
  std::snprintf(position, sizeof position, "  order %u/%d  pattern %d  row %02u  speed %u tempo %u  ", unsigned(order_),
                orders, pattern, unsigned(row_), unsigned(speed_), unsigned(tempo_));
  line += position;
  for (size_t c = 0; c < volumes_.size(); ++c) line += (controls.muted >> c & 1) ? "m" : Level(volumes_[c]);
  line += "  vol " + std::to_string(controls.volumePercent) + "%";
  if (controls.paused) line += "  [paused]";
  return line;
}

std::vector<std::string> KeyHelp() {
  return {"keys: space pause, \u2190 \u2192 previous/next order, n p next/previous file, 1-8 mute a channel,",
          "      + - volume, q quit, h ? this help"};
}

}  // namespace modplay
