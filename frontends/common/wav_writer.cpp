#include "frontends/common/wav_writer.h"

#include <sndfile.h>

#include <array>

#include "frontends/common/output_file.h"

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
  path_ = OutputName(path);
  frames_ = 0;
  failed_ = false;
  std::string error = file_.Create(path);
  if (!error.empty()) return "cannot write " + path_ + ": " + error;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SF_VIRTUAL_IO io = BlockFileIo();
  sound_ = sf_open_virtual(&io, SFM_WRITE, &info, &file_);
  if (!sound_) {
    file_.Close();
    return "cannot write " + path_ + ": " + sf_strerror(nullptr);
  }
  return {};
}

bool WavWriter::Write(const int16_t* interleaved, size_t frames) {
  if (!sound_ || failed_) return false;
  if (frames == 0) return true;
  sf_count_t written = sf_writef_short(sound_, interleaved, sf_count_t(frames));
  if (written > 0) frames_ += uint64_t(written);
  failed_ = written != sf_count_t(frames) || !file_.Failure().empty();
  return !failed_;
}

// libsndfile writes 16-bit PCM with the canonical 44-byte header, the RIFF
// size at byte 4 and the data size at byte 40. After a failed write its own
// update of them is lost too: they are set to the whole frames that reached
// the disk, and the bytes after those are cut off.
void WavWriter::RepairHeader() {
  constexpr int64_t kHeader = 44;
  if (file_.OnDisk() < kHeader) return;
  uint32_t data = uint32_t((file_.OnDisk() - kHeader) / 4 * 4);
  auto le = [](uint32_t v) {
    return std::array<uint8_t, 4>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  std::array<uint8_t, 4> riff = le(36 + data), dataSize = le(data);
  file_.CutTo(kHeader + data);
  file_.Overwrite(4, riff.data(), 4);
  file_.Overwrite(40, dataSize.data(), 4);
}

std::string WavWriter::Close() {
  if (!sound_) return Failure();
  if (sf_close(sound_) != 0) failed_ = true;
  sound_ = nullptr;
  if (failed_ || !file_.Failure().empty()) RepairHeader();
  file_.Close();
  if (!file_.Failure().empty()) failed_ = true;
  return Failure();
}

std::string WavWriter::Failure() const {
  if (!failed_) return {};
  return "cannot write " + path_ + ": " + (file_.Failure().empty() ? "write error" : file_.Failure());
}

}  // namespace frontend
