// -o's output, chosen by the name: a WAV file (.wav), a FLAC file (.flac),
// or "-": a WAV stream on standard output. A stream that cannot be sought (a
// pipe) carries the streaming sizes 0xFFFFFFFF in its header, as readers of
// piped WAV expect; a standard output that is a file gets the real sizes.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/common/wav_writer.h"

typedef struct sf_private_tag SNDFILE;

namespace modplay {

class SoundFile {
 public:
  SoundFile() = default;
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // Why a name cannot be written to, by its form alone; empty if it can.
  static std::string UnknownFormat(const std::string& path);
  // Returns an error message, empty on success. wav: a WAV file whatever the
  // name (--wav), - only where standard output can be sought.
  std::string Open(const std::string& path, int rate, bool wav = false);
  bool Write(const int16_t* interleaved, size_t frames);
  // Finishes the file; returns the failure's message if a write failed.
  std::string Close();

 private:
  enum class Kind { kNone, kWav, kFlac, kStream } kind_ = Kind::kNone;
  frontend::WavWriter wav_;
  SNDFILE* flac_ = nullptr;
  std::string path_;
  std::string failure_;
};

}  // namespace modplay
