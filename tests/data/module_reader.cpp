/*
 * Takes a 31-sample module apart in one pass: header fields first, then the size they imply, and
 * the pattern cells and sample data once the file is known to hold them. Failure returns nothing
 * and sets the reason in `error`, which success leaves untouched.
 */
#include "tests/data/module_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/protracker.h"

namespace datacheck {

using namespace protracker;

std::optional<Module> ReadModule(const std::vector<uint8_t>& bytes, std::string& error) {
  // Every fixed header offset read below relies on this check.
  if (bytes.size() < kHeader31Bytes) {
    error = "shorter than the 1084-byte header";
    return std::nullopt;
  }
  Module m;
  const Signature* signature = FindSignature(&bytes[kSignatureAt], kShowSignatures);
  m.signature.assign(reinterpret_cast<const char*>(&bytes[kSignatureAt]), kSignatureBytes);
  if (!signature) {
    error = "no 31-sample signature";
    return std::nullopt;
  }
  m.channels = signature->channels;
  const uint8_t* song = &bytes[kLayout31.songFieldsAt];
  m.songLength = song[0];
  m.restart = song[1];
  std::copy_n(song + 2, kOrderEntries, m.orders.begin());
  // The highest entry counts even when it lies past songLength; a highest entry of 5 means six
  // stored patterns.
  m.patternCount = 1 + *std::max_element(m.orders.begin(), m.orders.end());

  size_t sampleBytes = 0;
  for (uint16_t i = 0; i < kLayout31.sampleCount; ++i) {
    const uint8_t* h = &bytes[SampleHeaderAt(i)];
    ModuleSample& s = m.samples[i];
    const char* name = reinterpret_cast<const char*>(h + kSampleName);
    // A name may fill its whole field without a terminating zero.
    s.name.assign(name, strnlen(name, kSampleNameBytes));
    // Lengths are stored in 16-bit words, so the byte count can reach 131,070 and needs more than
    // 16 bits.
    s.length = BigEndianWord(h + kSampleWords) * 2u;
    s.finetune = h[kSampleFinetune];
    s.volume = h[kSampleVolume];
    s.loopStart = BigEndianWord(h + kSampleLoopStart) * 2u;
    s.loopLength = BigEndianWord(h + kSampleLoopLength) * 2u;
    sampleBytes += s.length;
  }
  const size_t patternBytes = PatternBytes(uint8_t(m.patternCount - 1), signature);
  m.expectedSize = kHeader31Bytes + patternBytes + sampleBytes;
  // Extra bytes are accepted; a caller can find them by comparing the file size with expectedSize.
  if (bytes.size() < m.expectedSize) {
    error = "shorter than its patterns and samples";
    return std::nullopt;
  }

  m.cells.resize(patternBytes / kCellBytes);
  for (size_t i = 0; i < m.cells.size(); ++i) {
    const Cell c = DecodeCell(&bytes[kHeader31Bytes + kCellBytes * i]);
    m.cells[i] = {c.sample, c.period, uint8_t(c.effect), c.param};
  }
  // Sample data follows the patterns in header order, without gaps, so the copies end exactly at
  // expectedSize.
  size_t at = kHeader31Bytes + patternBytes;
  for (ModuleSample& s : m.samples) {
    s.data.resize(s.length);
    std::memcpy(s.data.data(), &bytes[at], s.length);
    at += s.length;
  }
  return m;
}

}  // namespace datacheck
