#include "frontends/common/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace frontend {

namespace {

constexpr uint32_t kStreamingSize = 0xFFFFFFFFu;

// The canonical 44-byte header of 16-bit stereo PCM holding dataBytes of
// frames (the streaming sizes for kStreamingSize).
std::array<uint8_t, 44> Header(int rate, uint32_t dataBytes) {
  std::array<uint8_t, 44> h{};
  auto le32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[size_t(at + i)] = uint8_t(v >> (8 * i));
  };
  auto le16 = [&](int at, uint16_t v) {
    h[size_t(at)] = uint8_t(v);
    h[size_t(at + 1)] = uint8_t(v >> 8);
  };
  std::memcpy(h.data(), "RIFF", 4);
  le32(4, dataBytes == kStreamingSize ? kStreamingSize : 36 + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  le32(16, 16);
  le16(20, 1);  // PCM
  le16(22, 2);
  le32(24, uint32_t(rate));
  le32(28, uint32_t(rate) * 4);
  le16(32, 4);
  le16(34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  le32(40, dataBytes);
  return h;
}

// "24,347"
std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string CannotTakeSizes(const std::string& path) {
  struct stat st;
  if (path == "-") {
    if (fstat(STDOUT_FILENO, &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) return "standard output is " + KindOf(st, STDOUT_FILENO);
    if (fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) return "standard output is opened for appending (>>)";
    return {};
  }
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return path + " is " + KindOf(st, -1);
}

WavWriter::~WavWriter() { Close(); }

std::string WavWriter::Open(const std::string& path, int rate, bool streamAllowed) {
  Close();
  path_ = OutputName(path);
  frames_ = 0;
  failed_ = false;
  limitReached_.clear();
  rate_ = rate;
  std::string error = file_.Open(path);
  if (!error.empty()) return "cannot write " + path_ + ": " + error;
  stream_ = !file_.Output().Rewritable();
  if (stream_ && !streamAllowed) {
    std::string why = CannotTakeSizes(path);
    file_.Output().RemoveIfCreated();
    file_.Close();
    return (why.empty() ? path_ + " is not a file" : why) +
           ", and a WAV file's sizes are written at its end: name a file or redirect to one";
  }
  open_ = true;
  // A file's sizes are those of no frames until Close writes them.
  std::array<uint8_t, 44> header = Header(rate, stream_ ? kStreamingSize : 0);
  file_.Write(header.data(), header.size());
  return {};
}

bool WavWriter::Write(const int16_t* interleaved, size_t frames) {
  if (!open_ || failed_) return false;
  if (frames == 0) return true;
  size_t fitting = frames;
  if (!stream_ && frames_ + frames > maxFrames_) {
    fitting = size_t(maxFrames_ - frames_);
    limitReached_ = "a WAV file's sizes are 32-bit: it holds at most " + Thousands(maxFrames_ / uint64_t(rate_)) + " s";
  }
  size_t written = 0;
  if (fitting > 0) written = file_.Write(interleaved, int64_t(fitting * 4)) == int64_t(fitting * 4) ? fitting : 0;
  frames_ += written;
  failed_ = written != frames || !file_.Failure().empty();
  return !failed_;
}

// After a failed write the header's sizes (the RIFF size at byte 4, the
// data size at byte 40) are set to the whole frames that reached the disk,
// and the bytes after those are cut off.
void WavWriter::RepairHeader() {
  constexpr int64_t kHeader = 44;
  if (stream_ || file_.OnDisk() < kHeader) return;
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
  if (!open_) return Failure();
  open_ = false;
  // The sizes of the frames written; a write the disk did not take shows
  // in the file's failure, and the sizes then follow the disk.
  if (!stream_) {
    std::array<uint8_t, 44> header = Header(rate_, uint32_t(frames_ * 4));
    file_.Seek(0, SEEK_SET);
    file_.Write(header.data(), header.size());
  }
  if (failed_ || !file_.Failure().empty()) RepairHeader();
  file_.Close();
  if (!file_.Failure().empty()) failed_ = true;
  return Failure();
}

void WavWriter::Discard() {
  if (!open_) return;
  if (file_.Output().Created()) {
    open_ = false;
    file_.Output().RemoveIfCreated();
    file_.Close();
    return;
  }
  Close();
}

std::string WavWriter::Failure() const {
  if (!failed_) return {};
  std::string why = !limitReached_.empty() ? limitReached_ : file_.Failure().empty() ? "write error" : file_.Failure();
  return "cannot write " + path_ + ": " + why;
}

}  // namespace frontend
