/*
 * Runs ffmpeg twice to make a video: first to encode raw frames from a pipe into a temporary MP4,
 * then to join that picture with the WAV's sound in a second temporary file. Start launches the
 * encoder, AddFrame feeds it, and Finish ends the input, waits, muxes and copies the result into
 * the caller's output. Abandon is the common cleanup, reached from Finish, the destructor and a
 * new Start.
 */
#include "frontends/common/video_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace frontend {

std::string FfmpegFileUrl(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return "file:" + (error ? path : full.string());
}

VideoEncoder::~VideoEncoder() { Abandon(); }

std::string VideoEncoder::Check(bool& notInstalled) {
  ChildProcess probe;
  std::string why = probe.Start({"ffmpeg", "-loglevel", "quiet", "-version"}, -1, &notInstalled);
  if (!why.empty()) return why;
  why = probe.Wait();
  return why.empty() ? why : "ffmpeg does not run (" + why + ")";
}

std::string VideoEncoder::Start(const std::string& folder, int width, int height, long rateNumerator,
                                long rateDenominator, int crf) {
  Abandon();
  folder_ = folder;
  width_ = width;
  height_ = height;
  framesTaken_ = 0;
  stoppedEarly_.clear();
  std::string why = video_.CreateTemporary(folder + "/.brontile-video-", ".mp4");
  if (!why.empty()) return "cannot make a temporary file in " + folder + ": " + why;
  int fds[2];
  // Close-on-exec keeps the write end out of the encoder, which would otherwise hold its own input
  // open and never see it end.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
  why = encoder_.Start({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                        std::to_string(width) + "x" + std::to_string(height), "-framerate",
                        std::to_string(rateNumerator) + "/" + std::to_string(rateDenominator), "-i", "pipe:0",
                        "-c:v", "libx264", "-preset", "veryfast", "-crf", std::to_string(crf), "-pix_fmt", "yuv420p",
                        "-f", "mp4", FfmpegFileUrl(video_.Path())},
                       fds[0]);
  // The encoder has its own copy of the read end. With ours closed, writes to the pipe fail once
  // ffmpeg is gone instead of filling a pipe that nobody reads.
  close(fds[0]);
  if (!why.empty()) {
    close(fds[1]);
    Abandon();
    return why;
  }
  frames_.Adopt(fds[1], "the pipe to ffmpeg");
  return {};
}

void VideoEncoder::AddFrame(const RgbImage& frame) {
  // Raw video carries no frame boundaries, so a frame of another size would shift every frame
  // after it.
  if (!frames_.IsOpen() || frame.width != width_ || frame.height != height_) return;
  int error = frames_.Append(frame.rgb.data(), frame.rgb.size());
  if (error == 0 && !frames_.GaveUp()) {
    ++framesTaken_;
    return;
  }
  if (error != 0) stoppedEarly_ = std::strerror(error);
  // Closing the pipe makes the IsOpen test above drop all later frames.
  frames_.Close();
}

std::string VideoEncoder::CopyInto(OutputFile& output) {
  int in = open(muxed_.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return "cannot read " + muxed_.Path() + ": " + std::strerror(errno);
  std::string why;
  char buffer[256 * 1024];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    // A read interrupted by a signal has taken nothing and is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = "cannot read " + muxed_.Path() + ": " + std::strerror(errno);
    if (n <= 0) break;
    int error = output.Append(buffer, size_t(n));
    if (error != 0) why = "cannot write " + output.Name() + ": " + std::strerror(error);
    if (error != 0 || output.GaveUp()) break;
  }
  close(in);
  if (why.empty() && output.GaveUp()) why = "a stop signal came while " + output.Name() + " took no more of it";
  return why;
}

std::string VideoEncoder::Finish(const std::string& wavPath, OutputFile& output) {
  if (!encoder_.Running()) {
    Abandon();
    return "no video was started";
  }
  // ffmpeg reads frames until its input ends, so the pipe must be closed before the wait or the
  // wait would not return.
  frames_.Close();
  std::string why = encoder_.Wait();
  if (!stoppedEarly_.empty()) {
    // The encoder's own exit reason is preferred to the pipe's error, which is only the
    // consequence: after 120 accepted frames the text begins "ffmpeg stopped after 120 frames" and
    // gives the exit reason if there is one.
    why = "ffmpeg stopped after " + std::to_string(framesTaken_) + " frames (" + (why.empty() ? stoppedEarly_ : why) +
          ")";
  } else if (!why.empty()) {
    why = "ffmpeg could not encode the frames (" + why + ")";
  } else {
    why = muxed_.CreateTemporary(folder_ + "/.brontile-muxed-", ".mp4");
    if (!why.empty()) why = "cannot make a temporary file in " + folder_ + ": " + why;
  }
  if (why.empty()) {
    ChildProcess mux;
    // The picture is copied as encoded, and only the sound is compressed, to AAC. -shortest ends
    // the file with the shorter of the two.
    why = mux.Start({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", FfmpegFileUrl(video_.Path()), "-i",
                     FfmpegFileUrl(wavPath), "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-shortest", "-movflags",
                     "+faststart", "-f", "mp4", FfmpegFileUrl(muxed_.Path())},
                    -1);
    if (why.empty()) why = mux.Wait();
    if (!why.empty()) why = "ffmpeg could not mux the sound into " + output.Name() + " (" + why + ")";
  }
  if (why.empty()) why = CopyInto(output);
  // Has to follow CopyInto, as it removes the muxed file being copied. It also runs after any
  // failed step, so the temporary files go either way.
  Abandon();
  return why;
}

// The encoder is stopped before its output file is removed. Members with nothing open pass through
// here too, since Start calls this before the first video.
void VideoEncoder::Abandon() {
  frames_.Close();
  encoder_.Kill();
  video_.RemoveIfCreated();
  video_.Close();
  muxed_.RemoveIfCreated();
  muxed_.Close();
}

}  // namespace frontend
