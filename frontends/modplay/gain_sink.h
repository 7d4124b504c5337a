// The listener's volume, applied to the card's output on its way to the
// device, with the samples it had to clip counted.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "machine/gf1/audio_sink.h"

namespace modplay {

class GainSink : public machine::AudioSink {
 public:
  explicit GainSink(machine::AudioSink& next) : next_(next) {}
  void SetPercent(int percent) { gain_ = percent / 100.0; }
  uint64_t Clipped() const { return clipped_; }

  void Frames(const int16_t* lr, size_t frames, uint32_t rate) override {
    if (gain_ == 1.0) return next_.Frames(lr, frames, rate);
    scaled_.resize(2 * frames);
    for (size_t i = 0; i < 2 * frames; ++i) {
      long v = std::lround(lr[i] * gain_);
      if (v > 32767 || v < -32768) ++clipped_;
      scaled_[i] = int16_t(std::clamp(v, -32768L, 32767L));
    }
    next_.Frames(scaled_.data(), frames, rate);
  }

 private:
  machine::AudioSink& next_;
  double gain_ = 1.0;
  uint64_t clipped_ = 0;
  std::vector<int16_t> scaled_;
};

}  // namespace modplay
