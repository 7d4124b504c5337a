/*
 * Helpers that hand fuzz input to the player, either as a file in memory or as an image in
 * emulated DOS memory, and that limit the sample lengths it declares. SharedFile keeps one
 * MemoryFile for the whole process, so its content lasts until the next Fill. BoundSamples edits
 * the module in place and therefore has to run before the bytes are placed or filled in.
 */
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/protracker_layout.h"
#include "platform/dos.h"

namespace fuzz {

MemoryFile::MemoryFile() : fd_(memfd_create("brontile-fuzz", 0)) {
  if (fd_ < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  name_ = std::to_string(fd_);
}

void MemoryFile::Fill(const uint8_t* data, size_t size) {
  // Emptying the file first keeps the tail of a longer earlier input from showing behind a shorter
  // one.
  if (ftruncate(fd_, 0) != 0 || (size > 0 && pwrite(fd_, data, size, 0) != ssize_t(size))) {
    std::perror("memory file");
    std::abort();
  }
}

MemoryFile& SharedFile() {
  static MemoryFile file;
  return file;
}

platform::FarPtr PlaceImage(const uint8_t* data, size_t size) {
  // Rounds up to 16-byte paragraphs and adds one, so even an empty input asks for memory: 100
  // bytes take 7 + 1 = 8 paragraphs.
  platform::DosResult block = platform::DosAllocate(uint16_t((size + 15) / 16 + 1));
  if (block.error != 0) return platform::FarPtr{0, 0};
  platform::FarPtr image = platform::MakeFar(block.value, 0);
  // Copies in pieces of at most 32 KB because the piece length is 16 bits wide: 40000 bytes go as
  // 32768 and 7232.
  for (size_t done = 0; done < size; done += 0x8000) {
    uint16_t piece = uint16_t(size - done < 0x8000 ? size - done : 0x8000);
    platform::CopyToFar(platform::FarAdvance(image, uint32_t(done)), data + done, piece);
  }
  return image;
}

namespace {

// Channels as the show's player reads the signature: 4 without one it knows.
size_t Channels(const std::vector<uint8_t>& m) {
  if (m.size() < protracker::kHeader31Bytes) return 4;
  const protracker::Signature* s = protracker::FindSignature(&m[protracker::kSignatureAt], protracker::kShowSignatures);
  return s ? s->channels : 4;
}

bool HasSignature(const std::vector<uint8_t>& m) {
  return m.size() >= protracker::kHeader31Bytes &&
         protracker::FindSignature(&m[protracker::kSignatureAt], protracker::kShowSignatures) != nullptr;
}

}  // namespace

// Walks the samples in file order, with position as the running end of their data, and shortens
// any that would pass the input's end plus slack. The result is true only when patterns and
// samples end within the input itself, without using slack.
bool BoundSamples(std::vector<uint8_t>& m, size_t slack) {
  // Past the input's end the loader finds zeros: the header buffer's power-on
  // content after a short file read, free memory after an image.
  auto at = [&](size_t i) -> uint8_t { return i < m.size() ? m[i] : 0; };
  const protracker::Layout& layout = HasSignature(m) ? protracker::kLayout31 : protracker::kLayout15;
  uint8_t highest = 0;
  for (size_t i = 0; i < protracker::kOrderEntries; ++i) highest = std::max(highest, at(layout.songFieldsAt + 2 + i));
  size_t position = layout.patternsAt + (size_t(highest) + 1) * protracker::kRowsPerPattern * protracker::kCellBytes * Channels(m);
  const size_t end = m.size() + slack;
  // The 24 bytes reach to the end of the sample's length word, so both bytes edited below lie
  // inside the input.
  for (size_t s = 0; s < layout.sampleCount && protracker::SampleHeaderAt(uint16_t(s)) + 24 <= m.size(); ++s) {
    uint8_t* words = &m[protracker::SampleHeaderAt(uint16_t(s)) + protracker::kSampleWords];
    size_t declared = size_t(words[0] << 8 | words[1]) * 2;
    if (declared <= 4) continue;  // an empty sample reads nothing
    // The patterns alone may already pass the end; room is then 0 rather than a wrapped
    // difference.
    size_t room = position < end ? end - position : 0;
    if (declared > room) {
      // Lengths are stored in words, so an odd room rounds down: 101 bytes give 50 words, or 100
      // bytes.
      size_t w = room / 2;
      words[0] = uint8_t(w >> 8);
      words[1] = uint8_t(w);
      declared = w * 2;
      if (declared <= 4) continue;
    }
    position += declared;
  }
  return position <= m.size();
}

}  // namespace fuzz
