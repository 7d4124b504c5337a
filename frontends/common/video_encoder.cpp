#include "frontends/common/video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool WaitSucceeded(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

VideoEncoder::~VideoEncoder() {
  if (pipe_) std::fclose(pipe_);
  if (encoder_ >= 0) WaitSucceeded(encoder_);
}

bool VideoEncoder::Available() {
  return WaitSucceeded(Spawn({"ffmpeg", "-loglevel", "quiet", "-version"}, -1));
}

std::string VideoEncoder::Start(const std::string& videoPath, int width, int height, long rateNumerator,
                                long rateDenominator) {
  videoPath_ = videoPath;
  width_ = width;
  height_ = height;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "cannot make a pipe for ffmpeg";
  encoder_ = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    std::to_string(width) + "x" + std::to_string(height), "-framerate",
                    std::to_string(rateNumerator) + "/" + std::to_string(rateDenominator), "-i", "-", "-c:v",
                    "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", videoPath},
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
  std::fwrite(frame.rgb.data(), 1, frame.rgb.size(), pipe_);
}

std::string VideoEncoder::Finish(const std::string& wavPath, const std::string& outputPath) {
  if (!pipe_) return "no video was started";
  std::fclose(pipe_);
  pipe_ = nullptr;
  bool encoded = WaitSucceeded(encoder_);
  encoder_ = -1;
  if (!encoded) return "ffmpeg could not encode the frames";
  bool muxed = WaitSucceeded(Spawn({"ffmpeg", "-loglevel", "error", "-y", "-i", videoPath_, "-i", wavPath, "-c:v",
                                    "copy", "-c:a", "aac", "-b:a", "192k", "-shortest", outputPath},
                                   -1));
  std::remove(videoPath_.c_str());
  if (!muxed) return "ffmpeg could not mux the sound into " + outputPath;
  return {};
}

}  // namespace frontend
