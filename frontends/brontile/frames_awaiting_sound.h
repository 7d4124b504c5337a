// Frames made ahead of their sound: the program runs a little ahead of
// what the listener hears (the sound device's ring and buffer), so each
// retrace's frame waits here until its moment is heard.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "machine/core/clock.h"
#include "machine/vga/frame.h"

class FramesAwaitingSound {
 public:
  struct Retrace {
    uint64_t number = 0;
    machine::Clocks time = 0;  // when it started
    std::shared_ptr<const machine::Frame> frame;
  };

  // Retrace n showed this frame.
  void Add(uint64_t n, const machine::Frame& frame);
  // The retrace nearest the moment heard, once it is due; nothing while no
  // newer one is.
  std::optional<Retrace> TakeDue(machine::Clocks heard);

 private:
  std::deque<Retrace> waiting_;
};
