// The show rendered on the emulated clock alone: deterministic, as fast as
// the host allows, recording sound, frames and the show's steps if asked.
// The program runs in spans; while a span runs the machine's listeners only
// store what they are told (marks, frames, the card's sound), and between
// spans the recording is written. Every output is checked as it is written;
// the first that fails stops the show, and brontile says which and why.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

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
#include "show/show_steps.h"

namespace {

constexpr int kVideoWidth = 640, kVideoHeight = 480;
// After the show, the recording holds its last screen this long, as a
// viewer would still see the prompt.
constexpr machine::Clocks kFinalHold = machine::kPitHz;
static_assert((frontend::kLongestRunSeconds + 1) * 44100 < frontend::WavWriter::kMaxFrames);
// Emulated time between two looks at what the listeners stored, and
// between two updates of the progress bar.
constexpr machine::Clocks kSpan = machine::kPitHz / 100;
constexpr machine::Clocks kProgressEvery = machine::kPitHz / 2;

// The card's sound of a span, kept for the WAV file.
class SpanSound : public machine::AudioSink {
 public:
  void Frames(const int16_t* lr, size_t frames, uint32_t) override { kept_.insert(kept_.end(), lr, lr + 2 * frames); }
  void WriteTo(frontend::WavWriter& wav) {
    wav.Write(kept_.data(), kept_.size() / 2);
    kept_.clear();
  }

 private:
  std::vector<int16_t> kept_;
};

struct Mark {
  machine::Clocks at;
  uint16_t what, a, b;
};

struct StoredFrame {
  uint64_t number;
  machine::Frame frame;
};

// Why path is not a folder that can be recorded into, made if missing;
// empty when it is.
std::string MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "cannot make the folder " + path + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "cannot make the folder " + path + ": it is " + frontend::KindOf(st, -1);
  return {};
}

// One run at a time records into a folder: a second would overwrite what
// the first then reports. The lock goes with the process.
class FolderLock {
 public:
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  // Why the folder cannot be taken, or empty.
  std::string Take(const std::string& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return "cannot open the folder " + dir + ": " + std::strerror(errno);
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno == EWOULDBLOCK) return dir + " is being recorded to by another brontile";
    return "cannot lock the folder " + dir + ": " + std::strerror(errno);
  }

 private:
  int fd_ = -1;
};

std::string FramePath(const std::string& dir, uint64_t n) {
  char name[32];
  // Zeros pad the number to six digits so that the files sort by name in frame order: frame 42
  // becomes /frames/000042.png.
  std::snprintf(name, sizeof name, "/frames/%06llu.png", static_cast<unsigned long long>(n));
  return dir + name;
}

// A step (1 for the first) that waits for the song to reach a position.
bool WaitsForTheSong(int step) {
  return step >= 1 && step <= kShowStepCount && kShowSteps[step - 1].action == StepAction::kWaitForPosition;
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
  SpanSound sound;
  frontend::OutputFile videoFile;
  frontend::VideoEncoder video;
  bool encoding = false;
  std::string videoFailure;  // why there is no video, ffmpeg being installed
  FolderLock lock;
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "brontile: %s\n", why.c_str());
    return kExitWriteFailed;
  };
  if (!dir.empty()) {
    std::string why = MakeFolder(dir);
    if (why.empty() && options.png) why = MakeFolder(dir + "/frames");
    if (why.empty()) why = lock.Take(dir);
    if (!why.empty()) return fail(why);
    why = wav.Open(RecordPath(options, "brontile.wav"), 44100);
    if (why.empty()) why = events.Open(RecordPath(options, "events.tsv"));
    // Opened now, like the others: a video of an earlier run must not be
    // left beside this run's sound.
    struct stat earlier;
    bool hadVideo = stat(RecordPath(options, "brontile.mp4").c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
                    earlier.st_size > 0;
    if (why.empty()) {
      why = videoFile.Open(RecordPath(options, "brontile.mp4"));
      if (!why.empty()) why = "cannot write " + RecordPath(options, "brontile.mp4") + ": " + why;
    }
    if (!why.empty()) return fail(why);
    if (hadVideo) std::fprintf(stderr, "brontile: emptied %s of an earlier run\n", videoFile.Name().c_str());
    pc.card.SetSink(&sound);
    bool notInstalled = false;
    videoFailure = frontend::VideoEncoder::Check(notInstalled);
    if (videoFailure.empty() && !wav.IsFile())
      videoFailure = "its sound would come from " + wav.Name() + ", which is not a file";
    if (videoFailure.empty())
      videoFailure = video.Start(dir, kVideoWidth, kVideoHeight, 25175000, 359200, options.videoCrf);
    encoding = videoFailure.empty();
    if (notInstalled) videoFailure.clear();
    if (!encoding) std::fprintf(stderr, "brontile: no video: %s\n", notInstalled ? "ffmpeg is not installed" : videoFailure.c_str());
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
  auto recordFrame = [&](uint64_t n, const machine::Frame& frame) {
    if (!failure.empty()) return;
    frontend::RgbImage image{frame.width, frame.height, frame.rgb};
    if (options.png) {
      // A frame's name is checked as it comes: a link put there during the
      // run must not lead the frame onto the show's files.
      std::string path = FramePath(dir, n);
      failure = frontend::OutputClash(ShowInputs(), {{"the frame", path}});
      if (!failure.empty()) failureCode = kExitUsage;
      else failure = frontend::WritePngFile(path, image);
    }
    if (encoding) {
      frontend::ScaleNearest(image, scaled, kVideoWidth, kVideoHeight);
      video.AddFrame(scaled);
    }
  };

  // The listeners store; the recording is written between spans.
  std::vector<Mark> marks;
  std::deque<StoredFrame> frames;
  uint64_t nextFrame = 0;
  if (!dir.empty())
    pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) { frames.push_back({n, frame}); });
  pc.machine.SetMarkListener(
      [&](machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) { marks.push_back({now, what, a, b}); });
  machine::Clocks progressShown = 0;
  auto afterSpan = [&] {
    sound.WriteTo(wav);
    for (const Mark& m : marks) events.OnMark(m.at, m.what, m.a, m.b);
    marks.clear();
    for (; !frames.empty(); frames.pop_front()) {
      recordFrame(frames.front().number, frames.front().frame);
      nextFrame = frames.front().number + 1;
    }
    machine::Clocks now = pc.machine.Now();
    if (now >= progressShown + kProgressEvery) {
      progressShown = now;
      events.Progress(now);
      missingCard.Check(pc.machine.Bus());
    }
    if (interrupted || !checkOutputs()) pc.machine.RequestQuit();
  };

  pc.machine.Start(platform::AsProgram(ShowMain));
  while (pc.machine.RunFor(kSpan)) afterSpan();
  const machine::ProgramResult& result = pc.machine.Result();
  machine::Clocks end = pc.machine.Now();
  pc.card.RunUntil(end);
  afterSpan();
  if (!dir.empty() && checkOutputs()) {
    const machine::Frame last = pc.vga.Snapshot();
    for (uint64_t n = nextFrame; machine::RetraceTiming::RetraceStart(n) <= end + kFinalHold; ++n)
      recordFrame(n, last);
    pc.card.RunUntil(end + kFinalHold);
    sound.WriteTo(wav);
  }
  pc.machine.Bus().SetTrace(nullptr);
  for (std::string f : {wav.Close(), events.Close(), trace.Close()})
    if (failure.empty()) failure = f;
  events.FinishProgress();
  missingCard.Check(pc.machine.Bus());

  if (result.reason == machine::StopReason::kTimeLimit) {
    int step = events.LastStep() + 1;
    std::string why;
    if (WaitsForTheSong(step)) {
      std::string module = frontend::NotARegularFile("brontile.mod");
      why = module.empty() ? ": the song had not got there" : ": the song never got there: cannot read brontile.mod: " + module;
    }
    std::fprintf(stderr, "brontile: gave up after %.0f s of emulated time at step %d (%s)%s\n",
                 options.timeLimitSeconds, step, events.Describe(step).c_str(), why.c_str());
  } else if (result.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "brontile: the virtual PC stopped: %s\n", result.fault.c_str());
  }
  if (!failure.empty()) {
    video.Abandon();
    videoFile.RemoveIfCreated();
    std::fprintf(stderr, "brontile: %s; the show stopped after %.1f s\n", failure.c_str(),
                 double(machine::Milliseconds(end)) / 1000.0);
    return failureCode;
  }
  if (encoding) {
    videoFailure = video.Finish(wav.Name(), videoFile);
    if (!videoFailure.empty())
      std::fprintf(stderr, "brontile: the video could not be made: %s; brontile.wav and events.tsv are complete%s\n",
                   videoFailure.c_str(), videoFile.Created() ? "" : ("; " + videoFile.Name() + " is left empty").c_str());
  }
  if (!encoding || !videoFailure.empty()) {
    videoFile.RemoveIfCreated();
    videoFile.CutTo(0);
  }
  int closed = videoFile.Close();
  if (closed != 0 && encoding && videoFailure.empty()) {
    videoFailure = "cannot write " + videoFile.Name() + ": " + std::strerror(closed);
    std::fprintf(stderr, "brontile: the video could not be made: %s\n", videoFailure.c_str());
  }
  if (!dir.empty())
    std::fprintf(stderr, "brontile: recorded %.1f s to %s (brontile.wav%s, events.tsv%s)\n",
                 double(wav.FramesWritten()) / 44100.0, dir.c_str(),
                 encoding && videoFailure.empty() ? ", brontile.mp4" : "", options.png ? ", frames/" : "");
  if (!videoFailure.empty() && result.exitCode == 0) return kExitNoVideo;
  return result.exitCode;
}
