// The card's sound on the host's sound device, in real time: the card's
// frames go into a ring that the device drains, and the virtual PC's
// emulation thread is paced by how much the device has taken, so the
// emulated clock follows the device's own clock and never drifts from it.
#pragma once
#include <string>

#include "frontends/common/audio_ring.h"
#include "frontends/common/sdl_audio.h"
#include "machine/core/machine.h"
#include "machine/gf1/audio_sink.h"

namespace frontend {

class LiveSound : public machine::AudioSink {
 public:
  // Frames kept queued besides the device's own buffer (about 17 ms): with
  // the device's 11.6 ms, sound leaves within 30 ms of being made.
  static constexpr size_t kQueuedFrames = 768;

  // Opens the sound device; returns an error message, empty on success.
  std::string Open() { return audio_.Open(); }
  bool IsOpen() const { return audio_.IsOpen(); }
  // Starts the machine in real time: paced by the device when it is open,
  // else by the host clock.
  void Start(machine::Machine& machine);
  uint64_t Underruns() const { return ring_.Underruns(); }

  void Frames(const int16_t* interleavedLR, size_t frames, uint32_t) override { ring_.Write(interleavedLR, frames); }

 private:
  AudioRing ring_{44100};
  SdlAudio audio_{ring_};
};

}  // namespace frontend
