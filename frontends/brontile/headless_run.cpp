// The show rendered on the emulated clock alone: deterministic, as fast as
// the host allows, recording sound, frames and the show's steps if asked.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_events.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/scale.h"
#include "frontends/common/video_encoder.h"
#include "frontends/common/wav_writer.h"
#include "machine/pc/standard_pc.h"
#include "show/show.h"

namespace {

constexpr int kVideoWidth = 640, kVideoHeight = 480;

class WavSink : public machine::AudioSink {
 public:
  explicit WavSink(frontend::WavWriter& wav) : wav_(wav) {}
  void Frames(const int16_t* lr, size_t frames, uint32_t) override { wav_.Write(lr, frames); }

 private:
  frontend::WavWriter& wav_;
};

bool MakeDirectory(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

std::string FramePath(const std::string& dir, uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/%06llu.png", static_cast<unsigned long long>(n));
  return dir + name;
}

}  // namespace

int RunHeadless(const ShowOptions& options) {
  machine::MachineConfig config;
  config.environment = machine::HostEnvironment();
  config.timeLimit = machine::Clocks(options.timeLimitSeconds * double(machine::kPitHz));
  machine::StandardPc pc(config);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!options.tracePorts.empty()) {
    trace.reset(std::fopen(options.tracePorts.c_str(), "w"));
    if (!trace) {
      std::fprintf(stderr, "brontile: cannot write %s\n", options.tracePorts.c_str());
      return 1;
    }
    pc.machine.Bus().SetTrace(trace.get());
  }

  const std::string& dir = options.recordDir;
  ShowEvents events;
  frontend::WavWriter wav;
  WavSink sink(wav);
  frontend::VideoEncoder video;
  bool encoding = false;
  if (!dir.empty()) {
    if (!MakeDirectory(dir) || (options.png && !MakeDirectory(dir + "/frames"))) {
      std::fprintf(stderr, "brontile: cannot make the folder %s\n", dir.c_str());
      return 1;
    }
    std::string error = wav.Open(dir + "/brontile.wav", 44100);
    if (error.empty()) error = events.Open(dir + "/events.tsv");
    if (!error.empty()) {
      std::fprintf(stderr, "brontile: %s\n", error.c_str());
      return 1;
    }
    pc.card.SetSink(&sink);
    if (frontend::VideoEncoder::Available()) {
      std::string videoError = video.Start(dir + "/.brontile-video.mp4", kVideoWidth, kVideoHeight, 25175000, 359200);
      encoding = videoError.empty();
      if (!encoding) std::fprintf(stderr, "brontile: no video: %s\n", videoError.c_str());
    }
  }

  frontend::RgbImage scaled;
  std::string frameError;
  auto onRetrace = [&](uint64_t n) {
    if (interrupted) pc.machine.RequestQuit();
    if (n % 35 == 0) events.Progress(pc.machine.Now());
  };
  // Frames are drawn only for a recording.
  if (dir.empty()) {
    pc.vga.SetRetraceListener(onRetrace);
  } else {
    pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
      onRetrace(n);
      frontend::RgbImage image{frame.width, frame.height, frame.rgb};
      if (options.png && frameError.empty()) frameError = frontend::WritePng(FramePath(dir, n), image);
      if (encoding) {
        frontend::ScaleNearest(image, scaled, kVideoWidth, kVideoHeight);
        video.AddFrame(scaled);
      }
    });
  }
  pc.machine.SetMarkListener([&](machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    if (events.OnMark(now, what, a, b)) events.Progress(now);
  });

  machine::ProgramResult result = pc.machine.Run(ShowMain);
  pc.card.RunUntil(pc.machine.Now());
  wav.Close();
  events.FinishProgress();

  if (!frameError.empty()) std::fprintf(stderr, "brontile: %s\n", frameError.c_str());
  if (result.reason == machine::StopReason::kTimeLimit) {
    std::fprintf(stderr,
                 "brontile: gave up after %.0f s of emulated time at step %d (%s): the song never got there; "
                 "is brontile.mod in the current folder?\n",
                 options.timeLimitSeconds, events.LastStep() + 1, events.Describe(events.LastStep() + 1).c_str());
  } else if (result.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "brontile: the virtual PC stopped: %s\n", result.fault.c_str());
  }
  if (!dir.empty()) {
    if (encoding) {
      std::string error = video.Finish(dir + "/brontile.wav", dir + "/brontile.mp4");
      if (!error.empty()) std::fprintf(stderr, "brontile: %s\n", error.c_str());
    }
    std::fprintf(stderr, "brontile: recorded %.1f s to %s (brontile.wav%s, events.tsv%s)\n",
                 double(wav.FramesWritten()) / 44100.0, dir.c_str(), encoding ? ", brontile.mp4" : "",
                 options.png ? ", frames/" : "");
  }
  return result.exitCode;
}
