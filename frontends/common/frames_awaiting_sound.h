// Pictures made ahead of their sound. A host runs the program a little
// ahead of what the listener hears (the sound device's buffer, the page's
// queue), so each retrace's picture waits here until the sound reaches the
// retrace, and then stands for what a VGA monitor shows from that retrace
// to the next: a change the program makes is never seen before its sound.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "machine/core/clock.h"
#include "machine/vga/frame.h"

namespace frontend {

// Picture: machine::Frame or machine::IndexedFrame.
template <class Picture>
class FramesAwaitingSound {
 public:
  struct Retrace {
    uint64_t number = 0;
    machine::Clocks time = 0;  // when it started
    std::shared_ptr<const Picture> picture;
  };

  // Retrace n showed this picture. Most retraces repeat the picture before
  // (holds, waits): that one is shared, not copied, unless `own` asks for a
  // picture of its own, which then counts as a change.
  void Add(uint64_t n, const Picture& picture, bool own = false);
  // The newest retrace that has started by the moment heard; the older ones
  // are dropped. Nothing while none is due.
  std::optional<Retrace> TakeDue(machine::Clocks heard);
  // When the first waiting retrace whose picture differs from the last one
  // taken starts; none while no such retrace waits.
  std::optional<machine::Clocks> NextChange() const;
  void Clear();

 private:
  std::deque<Retrace> waiting_;
  std::shared_ptr<const Picture> taken_;
};

extern template class FramesAwaitingSound<machine::Frame>;
extern template class FramesAwaitingSound<machine::IndexedFrame>;

}  // namespace frontend
