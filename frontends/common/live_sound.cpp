#include "frontends/common/live_sound.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace frontend {

LiveSound::~LiveSound() {
  if (preparing_.joinable()) preparing_.join();
}

void LiveSound::Prepare() {
  if (!preparing_.joinable()) preparing_ = std::thread([this] { prepareError_ = audio_.Prepare(); });
}

std::string LiveSound::Open(int frames) {
  if (preparing_.joinable()) {
    preparing_.join();
    if (!prepareError_.empty()) return prepareError_;
  }
  return audio_.Open(frames);
}

void LiveSound::Prime(machine::Machine& machine, int frames) {
  NoteSpanEnd(machine.Now());
  size_t queued = QueuedFor(frames), fill = ring_.Fill();
  if (fill < queued && machine.Running())
    machine.RunUntil(machine.Now() + machine::Clocks(queued - fill) * machine::kPitHz / SdlAudio::kRate);
  NoteSpanEnd(machine.Now());
}

machine::Clocks LiveSound::Target(machine::Clocks now) {
  if (audio_.IsOpen()) {
    size_t fill = ring_.Fill();
    if (fill >= Queued()) return now;
    return now + machine::Clocks(Queued() - fill) * machine::kPitHz / SdlAudio::kRate;
  }
  using HostClock = std::chrono::steady_clock;
  if (!hostStart_) {
    hostStart_ = HostClock::now();
    emulatedStart_ = now;
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - *hostStart_).count();
  return emulatedStart_ + machine::Clocks(elapsed) * machine::kPitHz / 1000000000ull;
}

void LiveSound::RunAhead(machine::Machine& machine, machine::Clocks span) {
  if (!audio_.IsOpen() || paused_ || !machine.Running()) return;
  const size_t wanted = std::min<size_t>(size_t(span * SdlAudio::kRate / machine::kPitHz), kRingFrames);
  const size_t fill = ring_.Fill();
  if (fill >= wanted) return;
  machine.RunUntil(machine.Now() + machine::Clocks(wanted - fill) * machine::kPitHz / SdlAudio::kRate);
  NoteSpanEnd(machine.Now());
}

void LiveSound::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  audio_.SetPaused(paused);
  // The host clock counts again from the moment of resuming.
  hostStart_.reset();
}

void LiveSound::NoteSpanEnd(machine::Clocks now) {
  uint64_t stored = ring_.Stored();
  if (!spanEnds_.empty() && spanEnds_.back().frames == stored) return;
  spanEnds_.push_back({stored, now});
}

machine::Clocks LiveSound::HeardTime(const machine::Machine& machine) const {
  if (!audio_.IsOpen() || spanEnds_.empty()) return machine.Now();
  uint64_t heard = audio_.HeardFrame(std::chrono::steady_clock::now());
  // Between two span ends the card's frames are evenly spaced in time.
  for (size_t i = 1; i < spanEnds_.size(); ++i) {
    const SpanEnd& from = spanEnds_[i - 1];
    const SpanEnd& to = spanEnds_[i];
    if (heard > to.frames) continue;
    if (heard <= from.frames) return from.time;
    return from.time + (to.time - from.time) * (heard - from.frames) / (to.frames - from.frames);
  }
  return spanEnds_.back().time;
}

void LiveSound::Wait(const DeviceWait& wait, bool& watchFd) {
  pollfd fds[2] = {{audio_.TakenFd(), POLLIN, 0}, {watchFd && wait.fd ? wait.fd() : -1, POLLIN, 0}};
  if (poll(fds, 2, int(wait.longest.count())) < 0 && errno != EINTR) return;
  audio_.Drain();
  // A descriptor at its end would wake every wait from now on.
  if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) watchFd = false;
}

void LiveSound::RunProgram(machine::Machine& machine, const std::function<void()>& between, const DeviceWait* wait) {
  NoteSpanEnd(machine.Now());
  bool watchFd = true, started = false;
  while (machine.Running()) {
    if (!paused_) {
      machine::Clocks now = machine.Now();
      machine::Clocks target = Target(now);
      if (target > now) machine.RunUntil(target);
      NoteSpanEnd(machine.Now());
      // Span ends the device has played past are needed no more.
      uint64_t taken = ring_.Taken();
      while (spanEnds_.size() > 2 && spanEnds_[1].frames + 2 * uint64_t(audio_.BufferFrames()) < taken)
        spanEnds_.pop_front();
    }
    // The device starts once the ring holds the first of the sound: it takes
    // a whole buffer at once.
    if (!started) audio_.Start();
    started = true;
    between();
    if (!machine.Running()) break;
    if (wait && audio_.IsOpen()) {
      Wait(*wait, watchFd);
    } else {
      // The device takes its buffer at a time: waking every 2 ms keeps the
      // ring topped up long before it runs dry.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

}  // namespace frontend
