// Writes 16-bit stereo PCM to a WAV file through libsndfile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace frontend {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Returns an error message, empty on success.
  std::string Open(const std::string& path, int rate);
  void Write(const int16_t* interleaved, size_t frames);
  void Close();
  uint64_t FramesWritten() const { return frames_; }

 private:
  SNDFILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace frontend
