// The show rendered on the emulated clock alone: deterministic, as fast as
// the host allows, recording sound, frames and the show's steps if asked.
// Every output is checked as it is written; the first that fails stops the
// show, and brontile says which and why.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "frontends/brontile/missing_card.h"
#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_environment.h"
#include "frontends/brontile/show_events.h"
#include "frontends/brontile/show_files.h"
#include "frontends/common/option_checks.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/scale.h"
#include "frontends/common/video_encoder.h"
#include "frontends/common/wav_writer.h"
#include "machine/pc/standard_pc.h"
#include "machine/vga/retrace_timing.h"
#include "platform/runtime.h"
#include "show/show.h"

namespace {

constexpr int kVideoWidth = 640, kVideoHeight = 480;
// After the show, the recording holds its last screen this long, as a
// viewer would still see the prompt.
constexpr machine::Clocks kFinalHold = machine::kPitHz;
static_assert((frontend::kLongestRunSeconds + 1) * 44100 < frontend::WavWriter::kMaxFrames);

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

// One run at a time records into a folder: a second would remove or
// overwrite what the first then reports. The lock goes with the process.
class FolderLock {
 public:
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool Take(const std::string& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }

 private:
  int fd_ = -1;
};

// A video of an earlier run must not be left beside this run's sound.
void RemoveEarlierVideo(const std::string& path) {
  std::error_code error;
  if (std::filesystem::remove(path, error))
    std::fprintf(stderr, "brontile: removed %s of an earlier run\n", path.c_str());
}

std::string FramePath(const std::string& dir, uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/%06llu.png", static_cast<unsigned long long>(n));
  return dir + name;
}

}  // namespace

int RunHeadless(const ShowOptions& options, frontend::TextOutput& trace) {
  machine::MachineConfig config;
  config.environment = ShowEnvironment();
  config.timeLimit = machine::Clocks(options.timeLimitSeconds * double(machine::kPitHz));
  machine::StandardPc pc(config);
  if (trace.Stream()) pc.machine.Bus().SetTrace(trace.Stream());
  MissingCardNotice missingCard(config.environment);

  const std::string& dir = options.recordDir;
  ShowEvents events;
  frontend::WavWriter wav;
  WavSink sink(wav);
  frontend::VideoEncoder video;
  bool encoding = false;
  FolderLock lock;
  if (!dir.empty()) {
    if (!MakeDirectory(dir) || (options.png && !MakeDirectory(dir + "/frames"))) {
      std::fprintf(stderr, "brontile: cannot make the folder %s\n", dir.c_str());
      return kExitWriteFailed;
    }
    if (!lock.Take(dir)) {
      std::fprintf(stderr, "brontile: %s is being recorded to by another brontile\n", dir.c_str());
      return kExitWriteFailed;
    }
    RemoveEarlierVideo(RecordPath(options, "brontile.mp4"));
    std::string error = wav.Open(RecordPath(options, "brontile.wav"), 44100);
    if (error.empty()) error = events.Open(RecordPath(options, "events.tsv"));
    if (!error.empty()) {
      std::fprintf(stderr, "brontile: %s\n", error.c_str());
      return kExitWriteFailed;
    }
    pc.card.SetSink(&sink);
    std::string videoError = "ffmpeg is not installed";
    if (frontend::VideoEncoder::Available())
      videoError = video.Start(RecordPath(options, ".brontile-video.mp4"), kVideoWidth, kVideoHeight, 25175000,
                               359200, options.videoCrf);
    encoding = videoError.empty();
    if (!encoding) std::fprintf(stderr, "brontile: no video: %s\n", videoError.c_str());
  }

  // The first output that could not be written, and a check of them all.
  std::string failure;
  int failureCode = kExitWriteFailed;
  auto checkOutputs = [&] {
    if (!failure.empty()) return false;
    for (std::string f : {wav.Failure(), events.Failure(), trace.Failure()})
      if (failure.empty()) failure = f;
    return failure.empty();
  };

  frontend::RgbImage scaled;
  uint64_t nextFrame = 0;
  auto onRetrace = [&](uint64_t n) {
    nextFrame = n + 1;
    if (interrupted) pc.machine.RequestQuit();
    if (n % 35 == 0) {
      events.Progress(pc.machine.Now());
      missingCard.Check(pc.machine.Bus());
    }
    if (!checkOutputs()) pc.machine.RequestQuit();
  };
  auto recordFrame = [&](uint64_t n, const machine::Frame& frame) {
    if (!failure.empty()) return;
    frontend::RgbImage image{frame.width, frame.height, frame.rgb};
    if (options.png) {
      // A frame's name is checked as it comes: a link put there during the
      // run must not lead the frame onto the show's files.
      std::string path = FramePath(dir, n);
      failure = frontend::OutputClash(ShowInputs(), {{"the frame", path}});
      if (!failure.empty()) failureCode = kExitUsage;
      else failure = frontend::WritePng(path, image);
    }
    if (encoding) {
      frontend::ScaleNearest(image, scaled, kVideoWidth, kVideoHeight);
      video.AddFrame(scaled);
    }
  };
  // Frames are drawn only for a recording.
  if (dir.empty()) {
    pc.vga.SetRetraceListener(onRetrace);
  } else {
    pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
      recordFrame(n, frame);
      onRetrace(n);
    });
  }
  pc.machine.SetMarkListener([&](machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    if (events.OnMark(now, what, a, b)) events.Progress(now);
  });

  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  machine::Clocks end = pc.machine.Now();
  pc.card.RunUntil(end);
  if (!dir.empty() && checkOutputs()) {
    const machine::Frame last = pc.vga.Snapshot();
    for (uint64_t n = nextFrame; machine::RetraceTiming::RetraceStart(n) <= end + kFinalHold; ++n)
      recordFrame(n, last);
    pc.card.RunUntil(end + kFinalHold);
  }
  pc.machine.Bus().SetTrace(nullptr);
  for (std::string f : {wav.Close(), events.Close(), trace.Close()})
    if (failure.empty()) failure = f;
  events.FinishProgress();
  missingCard.Check(pc.machine.Bus());

  if (result.reason == machine::StopReason::kTimeLimit) {
    std::fprintf(stderr,
                 "brontile: gave up after %.0f s of emulated time at step %d (%s): the song never got there; "
                 "is brontile.mod in the current folder?\n",
                 options.timeLimitSeconds, events.LastStep() + 1, events.Describe(events.LastStep() + 1).c_str());
  } else if (result.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "brontile: the virtual PC stopped: %s\n", result.fault.c_str());
  }
  if (!failure.empty()) {
    video.Abandon();
    std::fprintf(stderr, "brontile: %s; the show stopped after %.1f s\n", failure.c_str(),
                 double(machine::Milliseconds(end)) / 1000.0);
    return failureCode;
  }
  std::string videoFailure;
  if (encoding) {
    videoFailure = video.Finish(RecordPath(options, "brontile.wav"), RecordPath(options, "brontile.mp4"));
    if (!videoFailure.empty())
      std::fprintf(stderr, "brontile: the video could not be made: %s; brontile.wav and events.tsv are complete\n",
                   videoFailure.c_str());
  }
  if (!dir.empty())
    std::fprintf(stderr, "brontile: recorded %.1f s to %s (brontile.wav%s, events.tsv%s)\n",
                 double(wav.FramesWritten()) / 44100.0, dir.c_str(),
                 encoding && videoFailure.empty() ? ", brontile.mp4" : "", options.png ? ", frames/" : "");
  if (!videoFailure.empty() && result.exitCode == 0) return kExitNoVideo;
  return result.exitCode;
}
