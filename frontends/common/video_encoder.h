// Encodes frames to an MP4 file with the ffmpeg program, when it is
// installed: frames go through a pipe while the run renders, the sound is
// muxed in from its WAV file at the end, the index (moov) before the media
// (mdat) so that the file plays while it downloads. ffmpeg runs as a
// ChildProcess and writes only to temporary files this encoder made; every
// path it is given is absolute behind ffmpeg's file: protocol, so that no
// name reads as an option, a protocol or standard output. The finished
// video is copied into the output the run opened. An ffmpeg that stops
// early costs only the video: the frames after are dropped, and Finish()
// says why there is no video.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/common/child_process.h"
#include "frontends/common/image.h"
#include "frontends/common/output_file.h"

namespace frontend {

class VideoEncoder {
 public:
  ~VideoEncoder();

  // Whether ffmpeg runs: empty when it does, else why not; notInstalled is
  // set when there is no ffmpeg on the PATH.
  static std::string Check(bool& notInstalled);
  // The x264 quality the recording takes unless told: visually lossless.
  static constexpr int kDefaultCrf = 18;

  // Frames of width × height at a frame rate of rateNumerator / rateDenominator,
  // x264 quality crf (0 to 51, lower is better), into a temporary file in
  // folder that Finish() or Abandon() removes.
  std::string Start(const std::string& folder, int width, int height, long rateNumerator, long rateDenominator,
                    int crf);
  void AddFrame(const RgbImage& frame);
  // Closes the video, muxes the sound of the WAV file at wavPath in and
  // writes the result to output; returns why no video was made, empty when
  // it was.
  std::string Finish(const std::string& wavPath, OutputFile& output);
  // Stops the encoder and removes what it made.
  void Abandon();

 private:
  std::string CopyInto(OutputFile& output);

  ChildProcess encoder_;
  OutputFile frames_;  // the pipe to the encoder
  OutputFile video_;   // the encoder's output
  OutputFile muxed_;   // the video with its sound
  std::string folder_;
  int width_ = 0;
  int height_ = 0;
  uint64_t framesTaken_ = 0;
  std::string stoppedEarly_;  // why the encoder took no more frames
};

// "file:" and the path made absolute: a name ffmpeg reads as a file only.
std::string FfmpegFileUrl(const std::string& path);

}  // namespace frontend
