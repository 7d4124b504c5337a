// A single-producer, single-consumer ring of stereo 16-bit frames between the
// program's spans (the card's output) and the sound device's callback.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // At most two stretches: to the ring's end, and on from its start.
    size_t at = head % capacity_, first = std::min(frames, capacity_ - at);
    std::memcpy(&samples_[2 * at], interleaved, 4 * first);
    std::memcpy(&samples_[0], interleaved + 2 * first, 4 * (frames - first));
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
    size_t at = tail % capacity_, first = std::min(n, capacity_ - at);
    std::memcpy(out, &samples_[2 * at], 4 * first);
    std::memcpy(out + 2 * first, &samples_[0], 4 * (n - first));
    std::fill(out + 2 * n, out + 2 * frames, int16_t(0));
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
