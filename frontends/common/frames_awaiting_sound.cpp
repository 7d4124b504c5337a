/*
 * Queues retrace pictures until their sound is heard. Add shares the pointer of a repeated
 * picture, TakeDue remembers the one it handed out, and NextChange relies on both: it compares
 * pointers, not pixels.
 */
#include "frontends/common/frames_awaiting_sound.h"

#include "machine/vga/retrace_timing.h"

namespace frontend {

namespace {

// Two seconds of retraces: more waiting means the sound has stopped.
constexpr size_t kMostWaiting = 140;

}  // namespace

template <class Picture>
void FramesAwaitingSound<Picture>::Add(uint64_t n, const Picture& picture, bool own) {
  std::shared_ptr<const Picture> kept;
  // With the queue empty, the picture last taken is the one before, so a hold stays one shared
  // object.
  const std::shared_ptr<const Picture>& before = waiting_.empty() ? taken_ : waiting_.back().picture;
  if (!own && before && *before == picture)
    kept = before;
  else
    kept = std::make_shared<const Picture>(picture);
  waiting_.push_back({n, machine::RetraceTiming::RetraceStart(n), std::move(kept)});
  if (waiting_.size() > kMostWaiting) waiting_.pop_front();
}

template <class Picture>
std::optional<typename FramesAwaitingSound<Picture>::Retrace> FramesAwaitingSound<Picture>::TakeDue(
    machine::Clocks heard) {
  std::optional<Retrace> due;
  while (!waiting_.empty() && waiting_.front().time <= heard) {
    // With retraces at 100, 200 and 300 and 250 heard, 200 replaces 100 and 300 stays queued.
    due = std::move(waiting_.front());
    waiting_.pop_front();
  }
  if (due) taken_ = due->picture;
  return due;
}

template <class Picture>
std::optional<machine::Clocks> FramesAwaitingSound<Picture>::NextChange() const {
  // After Clear nothing counts as taken, so the first waiting retrace is a change.
  for (const Retrace& r : waiting_)
    if (r.picture != taken_) return r.time;
  return std::nullopt;
}

template <class Picture>
void FramesAwaitingSound<Picture>::Clear() {
  waiting_.clear();
  taken_.reset();
}

template class FramesAwaitingSound<machine::Frame>;
template class FramesAwaitingSound<machine::IndexedFrame>;

}  // namespace frontend
