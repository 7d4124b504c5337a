// Writes 16-bit stereo PCM as WAV, with the canonical 44-byte header whose
// sizes are written once the last frame is; a BlockFile takes the bytes to
// disk in large blocks. (No library for so small a format: loading
// libsndfile, with the codecs it links, would cost a short render more than
// its writes.) An output that is not
// a regular file written from its start (a pipe, a FIFO, a device, a file
// opened with >>) gets a WAV stream instead, written in order, its header
// carrying the streaming sizes 0xFFFFFFFF as readers of piped WAV expect.
// Every write is checked: after the first failure nothing more is written,
// the header gives the sizes of the whole frames that reached the disk,
// and Failure() says why. A WAV file's sizes are 32-bit: it holds at most
// kMaxFrames frames (24,347 s at 44,100 Hz), and a write past them fails.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/common/block_file.h"

namespace frontend {

class WavWriter {
 public:
  static constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

  explicit WavWriter(uint64_t maxFrames = kMaxFrames) : maxFrames_(maxFrames) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Returns an error message, empty on success. streamAllowed false: an
  // output that cannot take a WAV file's sizes is refused.
  std::string Open(const std::string& path, int rate, bool streamAllowed = true);
  // False once a write has failed.
  bool Write(const int16_t* interleaved, size_t frames);
  // Completes the header and closes; returns the failure's message if any
  // write, this one included, failed.
  std::string Close();
  // Closes a file that got nothing worth keeping: removed if this run made
  // it, else left a whole WAV of what was written.
  void Discard();
  // "cannot write PATH: reason" once a write has failed, else empty.
  std::string Failure() const;
  uint64_t FramesWritten() const { return frames_; }
  const std::string& Name() const { return path_; }
  // A regular file holding the WAV from its start, which a reader can open.
  bool IsFile() const { return file_.Output().Rewritable(); }

 private:
  void RepairHeader();

  uint64_t maxFrames_;
  std::string path_;
  BlockFile file_;
  bool stream_ = false;
  bool open_ = false;
  int rate_ = 0;
  uint64_t frames_ = 0;
  bool failed_ = false;
  std::string limitReached_;  // why a write past the sizes failed
};

// Why an output cannot take a file whose sizes are written at its end
// ("standard output is a pipe"), or empty when it can.
std::string CannotTakeSizes(const std::string& path);

}  // namespace frontend
