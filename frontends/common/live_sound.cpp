#include "frontends/common/live_sound.h"

#include <thread>

namespace frontend {

machine::Clocks LiveSound::Target(machine::Clocks now) {
  if (audio_.IsOpen()) {
    size_t fill = ring_.Fill();
    if (fill >= kQueuedFrames) return now;
    return now + machine::Clocks(kQueuedFrames - fill) * machine::kPitHz / SdlAudio::kRate;
  }
  using HostClock = std::chrono::steady_clock;
  if (!hostStart_) {
    hostStart_ = HostClock::now();
    emulatedStart_ = now;
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - *hostStart_).count();
  return emulatedStart_ + machine::Clocks(elapsed) * machine::kPitHz / 1000000000ull;
}

void LiveSound::RunProgram(machine::Machine& machine, const std::function<void()>& between) {
  audio_.Start();
  while (machine.Running()) {
    machine::Clocks now = machine.Now();
    machine::Clocks target = Target(now);
    if (!paused_ && target > now) machine.RunUntil(target);
    between();
    // The device takes 512 frames (11.6 ms) at a time: waking every 2 ms
    // keeps the ring topped up long before it runs dry.
    if (machine.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace frontend
