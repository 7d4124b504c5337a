// Where the card's output goes: stereo 16-bit frames, left then right, in
// the order and at the rate the card renders them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // rate: frames per second, rounded to the nearest Hz (44,100 exactly with
  // 14 active voices).
  virtual void Frames(const int16_t* interleavedLR, size_t frames, uint32_t rate) = 0;
};

// Keeps every frame it is given, for tests and offline rendering.
class CollectingSink : public AudioSink {
 public:
  void Frames(const int16_t* interleavedLR, size_t frames, uint32_t rate) override {
    samples.insert(samples.end(), interleavedLR, interleavedLR + 2 * frames);
    lastRate = rate;
  }
  size_t FrameCount() const { return samples.size() / 2; }
  int16_t Left(size_t frame) const { return samples[2 * frame]; }
  int16_t Right(size_t frame) const { return samples[2 * frame + 1]; }
  void Clear() { samples.clear(); }

  std::vector<int16_t> samples;  // interleaved left, right
  uint32_t lastRate = 0;
};

}  // namespace machine
