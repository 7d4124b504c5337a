/*
 * Connects libsndfile to a BlockFile: the library calls back through a table of functions, with
 * the BlockFile as user data. Open() creates the file and then the sound handle on top of it,
 * Write() passes frames down, and Close() takes the two apart in reverse. failed_ gathers errors
 * from both layers.
 */
#include "frontends/common/wav_writer.h"

#include <sndfile.h>

namespace frontend {

namespace {

BlockFile& FileOf(void* user) { return *static_cast<BlockFile*>(user); }

SF_VIRTUAL_IO BlockFileIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) -> sf_count_t { return FileOf(user).Length(); };
  io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t { return FileOf(user).Seek(offset, whence); };
  io.read = [](void* data, sf_count_t bytes, void* user) -> sf_count_t { return FileOf(user).Read(data, bytes); };
  io.write = [](const void* data, sf_count_t bytes, void* user) -> sf_count_t {
    return FileOf(user).Write(data, bytes);
  };
  io.tell = [](void* user) -> sf_count_t { return FileOf(user).Tell(); };
  return io;
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

std::string WavWriter::Open(const std::string& path, int rate) {
  Close();
  path_ = path;
  frames_ = 0;
  failed_ = false;
  std::string error = file_.Create(path);
  if (!error.empty()) return "cannot write " + path + ": " + error;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SF_VIRTUAL_IO io = BlockFileIo();
  sound_ = sf_open_virtual(&io, SFM_WRITE, &info, &file_);
  if (!sound_) {
    file_.Close();
    // No handle exists after a failed open, so the library's error is asked for with null.
    return "cannot write " + path + ": " + sf_strerror(nullptr);
  }
  return {};
}

bool WavWriter::Write(const int16_t* interleaved, size_t frames) {
  if (!sound_ || failed_) return false;
  if (frames == 0) return true;
  sf_count_t written = sf_writef_short(sound_, interleaved, sf_count_t(frames));
  // A short write still counts the frames that were taken.
  if (written > 0) frames_ += uint64_t(written);
  // The BlockFile's own failure is checked too, even when libsndfile reports the full count.
  failed_ = written != sf_count_t(frames) || !file_.Failure().empty();
  return !failed_;
}

std::string WavWriter::Close() {
  if (!sound_) return Failure();
  // Closing the handle may still write through the callbacks, so file_ has to be open until it
  // returns.
  if (sf_close(sound_) != 0) failed_ = true;
  sound_ = nullptr;
  file_.Close();
  // Asked again after the close, which can itself bring a failure.
  if (!file_.Failure().empty()) failed_ = true;
  return Failure();
}

std::string WavWriter::Failure() const {
  if (!failed_) return {};
  return "cannot write " + path_ + ": " + (file_.Failure().empty() ? "write error" : file_.Failure());
}

}  // namespace frontend
