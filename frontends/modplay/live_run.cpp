// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames.
#include <cstdio>

#include "frontends/common/audio_ring.h"
#include "frontends/common/sdl_audio.h"
#include "frontends/modplay/run_common.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

namespace {

class RingSink : public machine::AudioSink {
 public:
  explicit RingSink(frontend::AudioRing& ring) : ring_(ring) {}
  void Frames(const int16_t* lr, size_t frames, uint32_t) override { ring_.Write(lr, frames); }

 private:
  frontend::AudioRing& ring_;
};

// Frames kept queued besides the device's own buffer (about 17 ms): with the
// device's 11.6 ms, sound leaves within 30 ms of being made.
constexpr size_t kQueuedFrames = 768;

}  // namespace

int PlayLive(const Options& options) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!OpenTrace(options, pc.machine, trace)) return 2;

  frontend::AudioRing ring(44100);
  RingSink sink(ring);
  frontend::SdlAudio audio(ring);
  std::string error = audio.Open();
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
    return 2;
  }
  pc.card.SetSink(&sink);
  pc.machine.StartRealTime([&](machine::Clocks now) {
    size_t fill = ring.Fill();
    if (fill >= kQueuedFrames) return now;
    return now + machine::Clocks(kQueuedFrames - fill) * machine::kPitHz / frontend::SdlAudio::kRate;
  });
  audio.Start();

  SongWatch watch(WatchFor(options));
  DriverResult driver;
  CatchInterrupt();
  machine::ProgramResult program = pc.machine.Run(
      [&] { driver = PlayModule(pc.machine, dosName, watch, interrupted, [] {}, [] {}); });
  pc.machine.StopRealTime();
  pc.machine.Bus().SetTrace(nullptr);
  return Finish(options, program, driver, interrupted.load());
}

}  // namespace modplay
