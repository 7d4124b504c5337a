/*
 * Writes 16-bit stereo sound through one of two back ends, the WAV writer or libsndfile's FLAC
 * encoder on top of a BlockFile. Open sets kind_ only once the back end is ready, and Write, Close
 * and Discard act by it, the last two setting it back to kNone. The first FLAC failure stays in
 * failure_, which refuses later writes and is what Close returns; a WAV failure is told by the WAV
 * writer itself.
 */
#include "frontends/modplay/sound_file.h"

#include <sndfile.h>

#include <filesystem>

#include "frontends/common/output_file.h"
#include "frontends/common/sndfile_io.h"

namespace modplay {

namespace {

std::string Extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The cast matters for names beyond ASCII: tolower is undefined for a negative char.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

SoundFile::~SoundFile() { Close(); }

std::string SoundFile::UnknownFormat(const std::string& path) {
  if (path == "-" || Extension(path) == ".wav" || Extension(path) == ".flac") return {};
  return "-o " + path + ": the name must end in .wav or .flac (or be - for a WAV stream on standard output)";
}

std::string SoundFile::Open(const std::string& path, int rate, bool wav) {
  Close();
  name_ = frontend::OutputName(path);
  failure_.clear();
  if (wav || path == "-" || Extension(path) == ".wav") {
    std::string error = wav_.Open(path, rate, !wav);
    if (error.empty()) kind_ = Kind::kWav;
    return error;
  }
  std::string error;
  sndfile_ = frontend::Sndfile(&error);
  if (!sndfile_) return "cannot write " + name_ + ": " + error;
  error = flacFile_.Open(path);
  if (!error.empty()) return "cannot write " + name_ + ": " + error;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SF_VIRTUAL_IO io = frontend::BlockFileIo();
  flac_ = sndfile_->openVirtual(&io, SFM_WRITE, &info, &flacFile_);
  if (!flac_) {
    flacFile_.Output().RemoveIfCreated();
    flacFile_.Close();
    return "cannot write " + name_ + ": " + sndfile_->strerror(nullptr);
  }
  kind_ = Kind::kFlac;
  return {};
}

bool SoundFile::Write(const int16_t* interleaved, size_t frames) {
  if (!failure_.empty()) return false;
  switch (kind_) {
    case Kind::kWav: return wav_.Write(interleaved, frames);
    case Kind::kFlac:
      // The encoder can report all frames taken while the file beneath it has failed, so both are
      // asked; the file's own message is preferred when there is one.
      if (sndfile_->writefShort(flac_, interleaved, sf_count_t(frames)) != sf_count_t(frames) ||
          !flacFile_.Failure().empty())
        failure_ = "cannot write " + name_ + ": " +
                   (flacFile_.Failure().empty() ? std::string(sndfile_->strerror(flac_)) : flacFile_.Failure());
      break;
    case Kind::kNone: return false;
  }
  return failure_.empty();
}

std::string SoundFile::Close() {
  // Clearing kind_ first means a second Close, such as the destructor's, does not touch the
  // encoder again.
  Kind kind = kind_;
  kind_ = Kind::kNone;
  if (kind == Kind::kWav) return wav_.Close();
  if (kind == Kind::kFlac) {
    // Closing the encoder still writes what it holds back, so the file's failure is looked at only
    // afterwards, and once more after the file's own Close, which can fail too.
    if (sndfile_->close(flac_) != 0 && failure_.empty())
      failure_ = "cannot write " + name_ + ": " + sndfile_->strerror(nullptr);
    flac_ = nullptr;
    if (!flacFile_.Failure().empty()) {
      if (failure_.empty()) failure_ = "cannot write " + name_ + ": " + flacFile_.Failure();
      // The frame the disk took in part goes: a decoder reads to the last whole one.
      flacFile_.CutTo(flacFile_.WholeOnDisk());
    }
    flacFile_.Close();
    if (failure_.empty() && !flacFile_.Failure().empty()) failure_ = "cannot write " + name_ + ": " + flacFile_.Failure();
  }
  return failure_;
}

void SoundFile::Discard() {
  if (kind_ == Kind::kWav) {
    wav_.Discard();
  } else if (kind_ == Kind::kFlac) {
    sndfile_->close(flac_);
    flac_ = nullptr;
    flacFile_.Output().RemoveIfCreated();
    flacFile_.Close();
  }
  kind_ = Kind::kNone;
}

}  // namespace modplay
