#include "frontends/common/live_sound.h"

namespace frontend {

void LiveSound::Start(machine::Machine& machine) {
  if (!audio_.IsOpen()) {
    machine.StartRealTime();
    return;
  }
  machine.StartRealTime([this](machine::Clocks now) {
    size_t fill = ring_.Fill();
    if (fill >= kQueuedFrames) return now;
    return now + machine::Clocks(kQueuedFrames - fill) * machine::kPitHz / SdlAudio::kRate;
  });
  audio_.Start();
}

}  // namespace frontend
