#include "frontends/common/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace frontend {

pid_t Spawn(const std::vector<std::string>& argv, int inputFd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The child gets the signals' usual actions back, SIGPIPE among them, in
  // a process group of its own: a Ctrl-C typed at the terminal is the
  // caller's to act on, and the caller then finishes the video.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool WaitSucceeded(pid_t pid, int* status) {
  int raw = 0;
  if (status) *status = -1;
  if (pid < 0) return false;
  pid_t waited;
  do waited = waitpid(pid, &raw, 0);
  while (waited < 0 && errno == EINTR);
  if (waited != pid) return false;
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

VideoEncoder::~VideoEncoder() { Abandon(); }

bool VideoEncoder::Available() { return WaitSucceeded(Spawn({"ffmpeg", "-loglevel", "quiet", "-version"}, -1)); }

std::string VideoEncoder::Start(const std::string& videoPath, int width, int height, long rateNumerator,
                                long rateDenominator, int crf) {
  videoPath_ = videoPath;
  width_ = width;
  height_ = height;
  framesTaken_ = 0;
  stoppedEarly_ = false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "cannot make a pipe for ffmpeg";
  encoder_ = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    std::to_string(width) + "x" + std::to_string(height), "-framerate",
                    std::to_string(rateNumerator) + "/" + std::to_string(rateDenominator), "-i", "-", "-c:v",
                    "libx264", "-preset", "veryfast", "-crf", std::to_string(crf), "-pix_fmt", "yuv420p", videoPath},
                   fds[0]);
  close(fds[0]);
  if (encoder_ < 0) {
    close(fds[1]);
    return "cannot start ffmpeg";
  }
  pipe_ = fdopen(fds[1], "wb");
  return {};
}

void VideoEncoder::AddFrame(const RgbImage& frame) {
  if (!pipe_ || frame.width != width_ || frame.height != height_) return;
  if (std::fwrite(frame.rgb.data(), 1, frame.rgb.size(), pipe_) == frame.rgb.size()) {
    ++framesTaken_;
    return;
  }
  stoppedEarly_ = true;
  StopEncoder();
}

bool VideoEncoder::StopEncoder() {
  if (encoder_ < 0) return false;
  if (pipe_) std::fclose(pipe_);
  pipe_ = nullptr;
  bool encoded = WaitSucceeded(encoder_, &exitStatus_);
  encoder_ = -1;
  return encoded && !stoppedEarly_;
}

std::string VideoEncoder::Finish(const std::string& wavPath, const std::string& outputPath) {
  bool running = encoder_ >= 0;
  bool encoded = StopEncoder();
  std::string status = " (exit status " + std::to_string(exitStatus_) + ")";
  std::string why;
  if (stoppedEarly_) {
    why = "ffmpeg stopped after " + std::to_string(framesTaken_) + " frames" + status;
  } else if (!running) {
    why = "no video was started";
  } else if (!encoded) {
    why = "ffmpeg could not encode the frames" + status;
  } else if (!WaitSucceeded(Spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", videoPath_, "-i", wavPath,
                                   "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-shortest", "-movflags",
                                   "+faststart", outputPath},
                                  -1),
                            &exitStatus_)) {
    why = "ffmpeg could not mux the sound into " + outputPath + " (exit status " + std::to_string(exitStatus_) +
          ")";
    std::remove(outputPath.c_str());
  }
  std::remove(videoPath_.c_str());
  videoPath_.clear();
  return why;
}

void VideoEncoder::Abandon() {
  StopEncoder();
  if (!videoPath_.empty()) std::remove(videoPath_.c_str());
  videoPath_.clear();
}

}  // namespace frontend
