/*
 * Holds changed screens in time order and converts the one now due to RGBA; TakeDue relies on
 * Offer being called with rising times.
 */
#include "web/frame_queue.h"

namespace web {

void FrameQueue::Offer(uint64_t retrace, double ms, const machine::Frame& frame, bool force) {
  if (!force && frame.width == lastOffered_.width && frame.rgb == lastOffered_.rgb) return;
  lastOffered_ = frame;
  // When full, the oldest screen gives way.
  if (queue_.size() == kMostQueued) queue_.pop_front();
  queue_.push_back(Entry{retrace, ms, frame});
}

bool FrameQueue::TakeDue(double ms) {
  // With screens at 10, 20 and 30 ms, a call at 25 drops the first, shows the second and keeps the
  // third.
  if (queue_.empty() || queue_.front().ms > ms) return false;
  while (queue_.size() > 1 && queue_[1].ms <= ms) queue_.pop_front();
  const Entry& e = queue_.front();
  width_ = e.frame.width;
  height_ = e.frame.height;
  const std::size_t pixels = std::size_t(width_) * std::size_t(height_);
  rgba_.resize(4 * pixels);
  const uint8_t* rgb = e.frame.rgb.data();
  uint8_t* out = rgba_.data();
  for (std::size_t i = 0; i < pixels; ++i, rgb += 3, out += 4) {
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = 255;
  }
  shownRetrace_ = e.retrace;
  shownMs_ = e.ms;
  // Popped last, because `e` refers to this entry.
  queue_.pop_front();
  return true;
}

void FrameQueue::Clear() {
  queue_.clear();
  // Forgetting the last screen lets an identical one be queued afresh.
  lastOffered_ = machine::Frame{};
  shownMs_ = -1;
}

}  // namespace web
