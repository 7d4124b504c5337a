// Encodes frames to an MP4 file with the ffmpeg program, when it is
// installed: frames go through a pipe while the run renders, the sound is
// muxed in from its WAV file at the end. ffmpeg is started directly with
// its arguments, never through a shell.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/common/image.h"

namespace frontend {

class VideoEncoder {
 public:
  ~VideoEncoder();

  static bool Available();
  // Frames of width × height at a frame rate of rateNumerator / rateDenominator.
  std::string Start(const std::string& videoPath, int width, int height, long rateNumerator, long rateDenominator);
  void AddFrame(const RgbImage& frame);
  // Closes the video and muxes the WAV's sound into outputPath.
  std::string Finish(const std::string& wavPath, const std::string& outputPath);

 private:
  std::FILE* pipe_ = nullptr;
  pid_t encoder_ = -1;
  std::string videoPath_;
  int width_ = 0;
  int height_ = 0;
};

// Runs a program with its arguments, standard input from inputFd (or
// /dev/null when -1); returns its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int inputFd);
// Waits for a spawned program; true when it exited with status 0.
bool WaitSucceeded(pid_t pid);

}  // namespace frontend
