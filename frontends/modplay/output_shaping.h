// What the listener asks of the card's output on its way to a device or a
// file: a gain, and a stereo width (mid and side, the side scaled: 0 mono,
// 100 as the card pans, 200 twice as wide); the samples it had to clip are
// counted.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "machine/gf1/audio_sink.h"

namespace modplay {

class OutputShaping : public machine::AudioSink {
 public:
  explicit OutputShaping(machine::AudioSink& next) : next_(next) {}
  void SetGain(double factor) { gain_ = factor; }
  void SetWidth(int percent) { width_ = percent / 100.0; }
  uint64_t Clipped() const { return clipped_; }
  // The lowest and the highest gain in force when a sample clipped (the
  // volume keys change it as the song plays).
  double LowestClippingGain() const { return lowestClipping_; }
  double HighestClippingGain() const { return highestClipping_; }

  void Frames(const int16_t* lr, size_t frames, uint32_t rate) override {
    if (gain_ == 1.0 && width_ == 1.0) return next_.Frames(lr, frames, rate);
    shaped_.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
      double mid = (lr[2 * i] + lr[2 * i + 1]) / 2.0, side = (lr[2 * i] - lr[2 * i + 1]) / 2.0 * width_;
      shaped_[2 * i] = Clip((mid + side) * gain_);
      shaped_[2 * i + 1] = Clip((mid - side) * gain_);
    }
    next_.Frames(shaped_.data(), frames, rate);
  }

 private:
  int16_t Clip(double v) {
    long s = std::lround(v);
    if (s > 32767 || s < -32768) {
      if (clipped_++ == 0) lowestClipping_ = highestClipping_ = gain_;
      lowestClipping_ = std::min(lowestClipping_, gain_);
      highestClipping_ = std::max(highestClipping_, gain_);
    }
    return int16_t(std::clamp(s, -32768L, 32767L));
  }

  machine::AudioSink& next_;
  double gain_ = 1.0, width_ = 1.0;
  uint64_t clipped_ = 0;
  double lowestClipping_ = 0, highestClipping_ = 0;
  std::vector<int16_t> shaped_;
};

}  // namespace modplay
