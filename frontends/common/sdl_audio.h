// The sound device through SDL2: 44,100 Hz stereo 16-bit, fed from an
// AudioRing, with a short device buffer for low latency. SDL2 is loaded
// when a device is first opened, so that a program that only writes files
// never loads it and the fifty-odd libraries it brings.
#pragma once
#include <cstdint>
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
  static void Callback(void* self, uint8_t* stream, int bytes);

  AudioRing& ring_;
  uint32_t device_ = 0;  // an SDL_AudioDeviceID
};

// Shuts SDL2 down if anything loaded it.
void QuitSdl();

}  // namespace frontend
