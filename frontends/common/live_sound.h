// The card's sound on the host's sound device, in real time: the card's
// frames go into a ring that the device drains, and the program runs in
// spans of emulated time that keep the ring a little ahead of the device,
// so the emulated clock follows the device's own clock and never drifts
// from it. Everything but the device's callback runs on the caller's thread.
#pragma once
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "frontends/common/audio_ring.h"
#include "frontends/common/sdl_audio.h"
#include "machine/core/machine.h"
#include "machine/gf1/audio_sink.h"

namespace frontend {

class LiveSound : public machine::AudioSink {
 public:
  // Frames kept queued with the default device buffer (about 17 ms): with
  // its 11.6 ms, sound leaves within 30 ms of being made. A larger buffer
  // adds what it holds beyond the default's, since the device takes a whole
  // buffer at a time.
  static constexpr size_t kQueuedFrames = 768;

  ~LiveSound();

  // Opens the sound device, with a buffer of about `frames`; returns an
  // error message, empty on success. Prepared first, the slow part of it
  // has run beside the caller's own work.
  std::string Open(int frames = SdlAudio::kDeviceFrames);
  // Begins the device's preparation (SdlAudio::Prepare) on a thread of its own.
  void Prepare();
  // Before Open: runs the machine's started program until the ring holds
  // what a device of `frames` takes at its start, so that its first buffer
  // is sound and not the silence of a device waiting for it.
  void Prime(machine::Machine& machine, int frames);
  bool IsOpen() const { return audio_.IsOpen(); }
  uint64_t Underruns() const { return ring_.Underruns(); }

  // How the thread waits between spans with a device: until the device has
  // taken frames (so that the ring has room for more), the descriptor that
  // `fd` gives is readable (-1: none), or `longest` has passed.
  struct DeviceWait {
    std::function<int()> fd;
    std::chrono::milliseconds longest;
  };

  // Runs the machine's started program to its end in real time: paced by
  // the device when it is open, else by the host clock. `between` runs after
  // every span (events, frames). Between spans the thread sleeps 2 ms, for a
  // host with moments of its own to keep (a window's frames), or as `wait`
  // says when it is given and the device is open.
  void RunProgram(machine::Machine& machine, const std::function<void()>& between,
                  const DeviceWait* wait = nullptr);

  // Runs the program now until the ring holds `span` of sound (as much as
  // it holds at most), for a moment the caller cannot feed the device: a
  // window switched to full screen waits for the window manager. Nothing
  // while paused or without a device.
  void RunAhead(machine::Machine& machine, machine::Clocks span);

  // While paused no span runs, so the emulated clock stands still, and the
  // device plays silence; on resuming both go on where they stopped.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  void SetVolume(int percent) { audio_.SetVolume(percent); }

  // The emulated moment whose sound the listener hears now, from the
  // device's position and its buffer's latency; without a device, the
  // emulated clock itself (it follows the host clock then).
  machine::Clocks HeardTime(const machine::Machine& machine) const;

  void Frames(const int16_t* interleavedLR, size_t frames, uint32_t) override { ring_.Write(interleavedLR, frames); }

 private:
  // Where the program may run to now.
  machine::Clocks Target(machine::Clocks now);
  // Frames the ring is kept filled to with a device buffer of `frames`.
  static size_t QueuedFor(int frames) {
    return kQueuedFrames + size_t(std::max(frames - SdlAudio::kDeviceFrames, 0));
  }
  size_t Queued() const { return QueuedFor(audio_.BufferFrames()); }
  void Wait(const DeviceWait& wait, bool& watchFd);
  // After a span: the ring holds the card's frames up to this moment.
  void NoteSpanEnd(machine::Clocks now);

  static constexpr size_t kRingFrames = 44100;  // a second
  AudioRing ring_{kRingFrames};
  SdlAudio audio_{ring_};
  std::thread preparing_;
  std::string prepareError_;
  bool paused_ = false;
  std::optional<std::chrono::steady_clock::time_point> hostStart_;
  machine::Clocks emulatedStart_ = 0;
  // Span ends not yet heard: the ring position (AudioRing::Stored) and the
  // emulated moment there, oldest first.
  struct SpanEnd {
    uint64_t frames;
    machine::Clocks time;
  };
  std::deque<SpanEnd> spanEnds_;
};

}  // namespace frontend
