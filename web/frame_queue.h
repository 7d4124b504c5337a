// The screens the program has made but the listener has not yet reached.
// The page runs the program ahead of the sound it hears; each changed screen
// waits here, stamped with its emulated moment, until the sound reaches that
// moment, and is then turned into the RGBA the canvas takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "machine/vga/frame.h"

namespace web {

class FrameQueue {
 public:
  // A retrace's screen at emulated time ms; queued only when it differs from
  // the one queued before it (or when forced).
  void Offer(uint64_t retrace, double ms, const machine::Frame& frame, bool force = false);
  // The newest screen due at or before ms, made ready as RGBA, when it is not
  // the one already shown; older ones are dropped. False when nothing new is due.
  bool TakeDue(double ms);
  // When the next screen falls due; negative when none waits.
  double NextDueMs() const { return queue_.empty() ? -1 : queue_.front().ms; }
  void Clear();

  const uint8_t* Rgba() const { return rgba_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint64_t ShownRetrace() const { return shownRetrace_; }
  double ShownMs() const { return shownMs_; }

 private:
  struct Entry {
    uint64_t retrace;
    double ms;
    machine::Frame frame;
  };
  // A page that stops drawing (a hidden tab) must not pile up screens.
  static constexpr std::size_t kMostQueued = 128;

  std::deque<Entry> queue_;
  machine::Frame lastOffered_;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
  uint64_t shownRetrace_ = 0;
  double shownMs_ = -1;
};

}  // namespace web
