// Encodes frames to an MP4 file with the ffmpeg program, when it is
// installed: frames go through a pipe while the run renders, the sound is
// muxed in from its WAV file at the end, the index (moov) before the media
// (mdat) so that the file plays while it downloads. ffmpeg is started directly with
// its arguments, never through a shell, its standard output going nowhere.
// An ffmpeg that stops early costs only the video: the pipe's writes fail
// (the caller ignores SIGPIPE), the frames after are dropped, and Finish()
// says why there is no video.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/common/image.h"

namespace frontend {

class VideoEncoder {
 public:
  ~VideoEncoder();

  static bool Available();
  // The x264 quality the recording takes unless told: visually lossless.
  static constexpr int kDefaultCrf = 18;

  // Frames of width × height at a frame rate of rateNumerator / rateDenominator,
  // x264 quality crf (0 to 51, lower is better), into a temporary videoPath
  // that Finish() or Abandon() removes.
  std::string Start(const std::string& videoPath, int width, int height, long rateNumerator, long rateDenominator,
                    int crf);
  void AddFrame(const RgbImage& frame);
  // Closes the video and muxes the WAV's sound into outputPath; returns why
  // no video was made, empty when it was.
  std::string Finish(const std::string& wavPath, const std::string& outputPath);
  // Stops the encoder and removes what it made.
  void Abandon();

 private:
  // Closes the pipe and waits for the encoder; false unless it succeeded.
  bool StopEncoder();

  std::FILE* pipe_ = nullptr;
  pid_t encoder_ = -1;
  std::string videoPath_;
  int width_ = 0;
  int height_ = 0;
  uint64_t framesTaken_ = 0;
  bool stoppedEarly_ = false;
  int exitStatus_ = 0;
};

// Runs a program with its arguments, standard input from inputFd (or
// /dev/null when -1) and standard output to /dev/null; returns its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int inputFd);
// Waits for a spawned program; true when it exited with status 0. status:
// the exit status, or 128 + the signal that ended it.
bool WaitSucceeded(pid_t pid, int* status = nullptr);

}  // namespace frontend
