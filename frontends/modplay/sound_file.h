// -o's output, chosen by the name: a WAV file (.wav), a FLAC file (.flac),
// or "-": WAV on standard output. A WAV to anything but a regular file
// written from its start is a stream (see WavWriter); --wav refuses one.
// After a failed write a FLAC file is cut back to its last whole frame.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/common/block_file.h"
#include "frontends/common/sndfile_io.h"
#include "frontends/common/wav_writer.h"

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
  // name (--wav), on an output that takes its sizes.
  std::string Open(const std::string& path, int rate, bool wav = false);
  bool IsOpen() const { return kind_ != Kind::kNone; }
  bool Write(const int16_t* interleaved, size_t frames);
  // Finishes the file; returns the failure's message if a write failed.
  std::string Close();
  // Nothing of the song came: a file this run made is removed, one that
  // was there is left a whole file of nothing.
  void Discard();

 private:
  enum class Kind { kNone, kWav, kFlac } kind_ = Kind::kNone;
  frontend::WavWriter wav_;
  frontend::BlockFile flacFile_;
  const frontend::SndfileFunctions* sndfile_ = nullptr;  // loaded with the first FLAC file
  SNDFILE* flac_ = nullptr;
  std::string name_;
  std::string failure_;
};

}  // namespace modplay
