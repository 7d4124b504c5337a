// The card's frames of the song alone: from the emulated moment the program
// started the song to the tick it ended it, as its marks tell. A span's
// frames wait here until the span's marks have been read.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "frontends/modplay/program_session.h"
#include "machine/gf1/audio_sink.h"

namespace modplay {

class SongFrames : public machine::AudioSink {
 public:
  // take: receives the song's frames, interleaved left and right; false
  // when they could not be kept (a write failed).
  explicit SongFrames(std::function<bool(const int16_t*, size_t)> take) : take_(std::move(take)) {}

  void Frames(const int16_t* lr, size_t frames, uint32_t rate) override;
  // After a span that ended at `now`: hands on the frames that belong to the
  // song, given the span's events. False when take refused them.
  bool EndSpan(const std::vector<SongEvent>& events, machine::Clocks now);
  bool Started() const { return started_; }
  bool Ended() const { return ended_; }

 private:
  std::function<bool(const int16_t*, size_t)> take_;
  std::vector<int16_t> span_;
  uint32_t rate_ = 44100;
  bool started_ = false, ended_ = false;
};

}  // namespace modplay
