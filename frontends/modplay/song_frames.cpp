#include "frontends/modplay/song_frames.h"

namespace modplay {

void SongFrames::Frames(const int16_t* lr, size_t frames, uint32_t rate) {
  span_.insert(span_.end(), lr, lr + 2 * frames);
  rate_ = rate;
}

bool SongFrames::EndSpan(const std::vector<SongEvent>& events, machine::Clocks now) {
  size_t frames = span_.size() / 2;
  // The frames of the span that fall at or after `at`: the span's frames end at now.
  auto from = [&](machine::Clocks at) {
    uint64_t after = ((now - at) * rate_ + machine::kPitHz / 2) / machine::kPitHz;
    return after > frames ? size_t(0) : frames - size_t(after);
  };
  size_t first = started_ && !ended_ ? 0 : frames, last = frames;
  for (const SongEvent& e : events) {
    if (e.kind == SongEvent::kStarted && !started_) {
      started_ = true;
      first = from(e.at);
    }
    if (e.kind == SongEvent::kEnded && started_ && !ended_) {
      ended_ = true;
      last = from(e.at);
    }
  }
  bool kept = last <= first || take_(span_.data() + 2 * first, last - first);
  span_.clear();
  return kept;
}

}  // namespace modplay
