#include "frontends/common/wav_writer.h"

#include <sndfile.h>

namespace frontend {

WavWriter::~WavWriter() { Close(); }

std::string WavWriter::Open(const std::string& path, int rate) {
  Close();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) return std::string("cannot write ") + path + ": " + sf_strerror(nullptr);
  frames_ = 0;
  return {};
}

void WavWriter::Write(const int16_t* interleaved, size_t frames) {
  if (!file_ || frames == 0) return;
  sf_writef_short(file_, interleaved, sf_count_t(frames));
  frames_ += frames;
}

void WavWriter::Close() {
  if (file_) sf_close(file_);
  file_ = nullptr;
}

}  // namespace frontend
