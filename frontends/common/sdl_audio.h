// The sound device through SDL2: 44,100 Hz stereo 16-bit, fed from an
// AudioRing, with a short device buffer for low latency. SDL2 is loaded
// when a device is first opened, so that a program that only writes files
// never loads it and the fifty-odd libraries it brings.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "frontends/common/audio_ring.h"

namespace frontend {

class SdlAudio {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kDeviceFrames = 512;  // 11.6 ms: the default
  static constexpr int kFullVolume = 100;    // percent

  explicit SdlAudio(AudioRing& ring) : ring_(ring) {}
  ~SdlAudio();

  // Loads SDL2 and starts its audio, the slow part of opening a device
  // (libraries, the sound server's connection); may run on a thread of its
  // own, before Open. Returns an error message, empty on success.
  std::string Prepare();
  // Opens the default device, paused, with a buffer of about `frames`;
  // returns an error message, empty on success. The sound libraries' own
  // complaints are kept out of standard error; the last of them ends the
  // message. A device opened plays silence until Start: open it when the
  // sound is ready.
  std::string Open(int frames = kDeviceFrames);
  void Start();
  bool IsOpen() const { return device_ != 0; }
  int BufferFrames() const { return bufferFrames_; }
  // Readable (an eventfd) once the device has taken frames from the ring
  // since the last Drain: the ring has room for more.
  int TakenFd() const { return taken_; }
  void Drain();

  // A paused device fades out the frames it takes, then plays silence and
  // takes nothing from the ring; resumed, it fades in from the next frame,
  // so that the sound goes on where it stopped, without a click.
  void SetPaused(bool paused) { paused_ = paused; }
  // 0 to kFullVolume percent, reached by the same ramp as a pause.
  void SetVolume(int percent) { volume_ = percent; }

  // The ring position (AudioRing::Taken) of the frame the listener hears at
  // `now`: the device plays one buffer while its callback fills the next,
  // so a frame is heard one device buffer after the callback took it.
  uint64_t HeardFrame(std::chrono::steady_clock::time_point now) const;

 private:
  // A gain's whole swing, from silence to full or back, takes 5 ms.
  static constexpr int kRampFrames = kRate / 200;

  static void Callback(void* self, uint8_t* stream, int bytes);
  // Takes frames from the ring into `samples` at the ramped gain, up to
  // silence when paused; returns how many it asked the ring for.
  size_t TakeFrames(int16_t* samples, size_t frames);

  AudioRing& ring_;
  uint32_t device_ = 0;  // an SDL_AudioDeviceID
  int taken_ = -1;
  int bufferFrames_ = kDeviceFrames;  // the device's buffer, as opened
  std::atomic<int> volume_{kFullVolume};
  std::atomic<bool> paused_{false};
  double gain_ = 0;  // the callback's own: where the ramp is

  // The last callback: the ring positions before and after it took frames.
  mutable std::mutex lastMutex_;
  bool called_ = false;
  uint64_t takenBefore_ = 0, takenAfter_ = 0;
  std::chrono::steady_clock::time_point calledAt_;
};

// Shuts SDL2 down if anything loaded it.
void QuitSdl();

}  // namespace frontend
