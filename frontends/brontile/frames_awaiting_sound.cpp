#include "frontends/brontile/frames_awaiting_sound.h"

#include "machine/vga/retrace_timing.h"

namespace {

// Two seconds of retraces: more waiting means the sound has stopped.
constexpr size_t kMostWaiting = 140;

}  // namespace

void FramesAwaitingSound::Add(uint64_t n, const machine::Frame& frame) {
  std::shared_ptr<const machine::Frame> kept;
  // Most retraces repeat the frame before (holds, waits): shared, not copied.
  if (!waiting_.empty() && waiting_.back().frame->width == frame.width &&
      waiting_.back().frame->height == frame.height && waiting_.back().frame->rgb == frame.rgb)
    kept = waiting_.back().frame;
  else
    kept = std::make_shared<const machine::Frame>(frame);
  waiting_.push_back({n, machine::RetraceTiming::RetraceStart(n), std::move(kept)});
  if (waiting_.size() > kMostWaiting) waiting_.pop_front();
}

std::optional<FramesAwaitingSound::Retrace> FramesAwaitingSound::TakeDue(machine::Clocks heard) {
  // A retrace is due from half a frame before it starts: the one shown is
  // the one nearest the moment heard.
  constexpr machine::Clocks kHalfFrame = machine::kPitHz / 140;
  std::optional<Retrace> due;
  while (!waiting_.empty() && waiting_.front().time <= heard + kHalfFrame) {
    due = std::move(waiting_.front());
    waiting_.pop_front();
  }
  return due;
}
