#include "frontends/modplay/sound_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "frontends/common/output_file.h"

namespace modplay {

namespace {

std::string Extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool WriteAll(int fd, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= size_t(n);
  }
  return true;
}

// The canonical 44-byte header of 16-bit stereo PCM with the streaming sizes.
void PutStreamHeader(uint8_t* h, int rate) {
  auto le32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  auto le16 = [&](int at, uint16_t v) {
    h[at] = uint8_t(v);
    h[at + 1] = uint8_t(v >> 8);
  };
  std::memcpy(h, "RIFF", 4);
  le32(4, 0xFFFFFFFFu);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  le32(16, 16);
  le16(20, 1);  // PCM
  le16(22, 2);
  le32(24, uint32_t(rate));
  le32(28, uint32_t(rate) * 4);
  le16(32, 4);
  le16(34, 16);
  std::memcpy(h + 36, "data", 4);
  le32(40, 0xFFFFFFFFu);
}

}  // namespace

SoundFile::~SoundFile() { Close(); }

std::string SoundFile::UnknownFormat(const std::string& path) {
  if (path == "-" || Extension(path) == ".wav" || Extension(path) == ".flac") return {};
  return "-o " + path + ": the name must end in .wav or .flac (or be - for a WAV stream on standard output)";
}

std::string SoundFile::Open(const std::string& path, int rate, bool wav) {
  Close();
  path_ = path;
  failure_.clear();
  if (path == "-" && !wav && lseek(STDOUT_FILENO, 0, SEEK_CUR) < 0) {
    uint8_t header[44];
    PutStreamHeader(header, rate);
    if (!WriteAll(STDOUT_FILENO, header, sizeof header))
      return std::string("cannot write standard output: ") + std::strerror(errno);
    kind_ = Kind::kStream;
    return {};
  }
  if (wav || path == "-" || Extension(path) == ".wav") {
    std::string error = wav_.Open(path, rate);
    if (error.empty()) kind_ = Kind::kWav;
    return error;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  flac_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!flac_) return "cannot write " + frontend::OutputName(path) + ": " + sf_strerror(nullptr);
  kind_ = Kind::kFlac;
  return {};
}

bool SoundFile::Write(const int16_t* interleaved, size_t frames) {
  if (!failure_.empty()) return false;
  switch (kind_) {
    case Kind::kWav: return wav_.Write(interleaved, frames);
    case Kind::kStream:
      if (!WriteAll(STDOUT_FILENO, interleaved, frames * 4))
        failure_ = std::string("cannot write standard output: ") + std::strerror(errno);
      break;
    case Kind::kFlac:
      if (sf_writef_short(flac_, interleaved, sf_count_t(frames)) != sf_count_t(frames))
        failure_ = "cannot write " + path_ + ": " + sf_strerror(flac_);
      break;
    case Kind::kNone: return false;
  }
  return failure_.empty();
}

std::string SoundFile::Close() {
  Kind kind = kind_;
  kind_ = Kind::kNone;
  if (kind == Kind::kWav) return wav_.Close();
  if (kind == Kind::kFlac) {
    if (sf_close(flac_) != 0 && failure_.empty()) failure_ = "cannot write " + path_ + ": " + sf_strerror(nullptr);
    flac_ = nullptr;
  }
  return failure_;
}

}  // namespace modplay
