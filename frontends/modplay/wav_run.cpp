// Rendering to a WAV file on the emulated clock alone, as fast as the host
// allows, with a progress bar on a terminal.
#include <cstdio>

#include "frontends/common/progress.h"
#include "frontends/common/wav_writer.h"
#include "frontends/modplay/run_common.h"
#include "machine/pc/standard_pc.h"
#include "platform/runtime.h"

namespace modplay {

namespace {

// Keeps the card's frames from the moment the song starts.
class WavSink : public machine::AudioSink {
 public:
  explicit WavSink(frontend::WavWriter& wav) : wav_(wav) {}
  void Frames(const int16_t* lr, size_t frames, uint32_t) override {
    if (recording && !wav_.Write(lr, frames)) failed = true;
  }
  bool recording = false;
  bool failed = false;

 private:
  frontend::WavWriter& wav_;
};

}  // namespace

int RenderWav(const Options& options) {
  std::string dosName;
  machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
  RunOutputs outputs;
  if (!outputs.Open(options, pc.machine)) return kExitWriteFailed;

  frontend::WavWriter wav;
  std::string error = wav.Open(options.wav, 44100);
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  WavSink sink(wav);
  pc.card.SetSink(&sink);

  SongWatch watch(WatchFor(options, outputs.lines.Stream()));
  frontend::ProgressBar progress("modplay");
  uint32_t shownMs = 0;
  DriverResult driver;
  machine::ProgramResult program = pc.machine.Run(platform::AsProgram([&] {
    driver = PlayModule(
        pc.machine, dosName, watch,
        [&] { return stopSignal.load() != 0 || sink.failed || !outputs.Failure().empty(); },
        [&] {
          pc.card.RunUntil(pc.machine.Now());  // the load's time stays out of the file
          sink.recording = true;
        },
        [&] {
          if (watch.Ms() < shownMs + 250) return;
          shownMs = watch.Ms();
          char detail[32];
          std::snprintf(detail, sizeof detail, "%u:%02u", shownMs / 60000, shownMs / 1000 % 60);
          progress.Show(watch.Progress(), detail);
        });
  }));
  pc.card.RunUntil(pc.machine.Now());
  std::string failure = wav.Close();
  std::string textFailure = outputs.Close(pc.machine);
  if (failure.empty()) failure = textFailure;
  progress.Finish();
  if (!driver.started && options.wav != "-") std::remove(options.wav.c_str());
  return Finish(options, program, driver, failure);
}

}  // namespace modplay
