// A single-producer, single-consumer ring of stereo 16-bit frames between the
// program's spans (the card's output) and the sound device's callback.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend {

class AudioRing {
 public:
  explicit AudioRing(size_t capacityFrames) : samples_(2 * capacityFrames), capacity_(capacityFrames) {}

  // Producer side: stores what fits and returns how many frames that was.
  size_t Write(const int16_t* interleaved, size_t frames) {
    size_t head = head_.load(std::memory_order_relaxed);
    size_t tail = tail_.load(std::memory_order_acquire);
    size_t room = capacity_ - (head - tail);
    if (frames > room) frames = room;
    for (size_t i = 0; i < frames; ++i) {
      size_t at = (head + i) % capacity_;
      samples_[2 * at] = interleaved[2 * i];
      samples_[2 * at + 1] = interleaved[2 * i + 1];
    }
    head_.store(head + frames, std::memory_order_release);
    return frames;
  }

  // Consumer side: fills out with frames, silence where none are there yet;
  // returns the frames that were real.
  size_t Read(int16_t* out, size_t frames) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    size_t head = head_.load(std::memory_order_acquire);
    size_t have = head - tail;
    size_t n = frames < have ? frames : have;
    for (size_t i = 0; i < n; ++i) {
      size_t at = (tail + i) % capacity_;
      out[2 * i] = samples_[2 * at];
      out[2 * i + 1] = samples_[2 * at + 1];
    }
    for (size_t i = n; i < frames; ++i) out[2 * i] = out[2 * i + 1] = 0;
    tail_.store(tail + n, std::memory_order_release);
    if (n < frames && started_.load(std::memory_order_relaxed)) underruns_.fetch_add(1, std::memory_order_relaxed);
    if (n > 0) started_.store(true, std::memory_order_relaxed);
    return n;
  }

  size_t Fill() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
  // Real frames stored and taken since the start: the positions in the
  // card's output of the producer and of the device.
  uint64_t Stored() const { return head_.load(std::memory_order_acquire); }
  uint64_t Taken() const { return tail_.load(std::memory_order_acquire); }
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  std::vector<int16_t> samples_;
  size_t capacity_;
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<bool> started_{false};
};

}  // namespace frontend
