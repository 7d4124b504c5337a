// The sound device through SDL2: 44,100 Hz stereo 16-bit, fed from an
// AudioRing, with a short device buffer for low latency.
#pragma once
#include <SDL.h>

#include <string>

#include "frontends/common/audio_ring.h"

namespace frontend {

class SdlAudio {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kDeviceFrames = 512;  // 11.6 ms

  explicit SdlAudio(AudioRing& ring) : ring_(ring) {}
  ~SdlAudio();

  // Opens the default device; returns an error message, empty on success.
  std::string Open();
  void Start();
  bool IsOpen() const { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  AudioRing& ring_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace frontend
