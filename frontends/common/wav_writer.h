// Writes 16-bit stereo PCM to a WAV file: libsndfile makes the format, a
// BlockFile takes the bytes to disk in large blocks. Every write is checked:
// after the first failure nothing more is written and Failure() says why.
// A WAV file's sizes are 32-bit: it holds at most kMaxFrames frames
// (24,347 s at 44,100 Hz), and callers keep their runs shorter than that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/common/block_file.h"

typedef struct sf_private_tag SNDFILE;

namespace frontend {

class WavWriter {
 public:
  static constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Returns an error message, empty on success.
  std::string Open(const std::string& path, int rate);
  // False once a write has failed.
  bool Write(const int16_t* interleaved, size_t frames);
  // Completes the header and closes; returns the failure's message if any
  // write, this one included, failed.
  std::string Close();
  // "cannot write PATH: reason" once a write has failed, else empty.
  std::string Failure() const;
  uint64_t FramesWritten() const { return frames_; }

 private:
  void RepairHeader();

  std::string path_;
  BlockFile file_;
  SNDFILE* sound_ = nullptr;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace frontend
