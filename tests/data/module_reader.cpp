/*
 * Turns the bytes of a 31-sample tracker module into a Module. The header is read first, because
 * the channel count, the highest order and the sample lengths together give the size of everything
 * behind it. Only once the file is known to be that long are the cells and then the sample data
 * copied. A failure returns nothing and sets the error text.
 */
#include "tests/data/module_reader.h"

#include <algorithm>
#include <cstring>

namespace datacheck {
namespace {

// 20 bytes of title, 31 sample headers of 30, two song bytes, 128 orders and the 4-byte signature.
constexpr size_t kHeaderSize = 1084;

// Big-endian; the caller must make sure that at + 1 is inside the data.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

int ChannelsOf(const std::string& signature) {
  if (signature == "M.K." || signature == "FLT4") return 4;
  if (signature == "6CHN") return 6;
  if (signature == "8CHN" || signature == "OCTA") return 8;
  return 0;
}

}  // namespace

std::optional<Module> ReadModule(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() < kHeaderSize) {
    error = "shorter than the 1084-byte header";
    return std::nullopt;
  }
  Module m;
  m.signature.assign(reinterpret_cast<const char*>(&bytes[1080]), 4);
  m.channels = ChannelsOf(m.signature);
  if (!m.channels) {
    error = "no 31-sample signature";
    return std::nullopt;
  }
  m.songLength = bytes[950];
  m.restart = bytes[951];
  std::copy_n(&bytes[952], 128, m.orders.begin());
  // All 128 orders count, even those past the song length: a highest entry of 5 means six stored
  // patterns.
  m.patternCount = 1 + *std::max_element(m.orders.begin(), m.orders.end());

  size_t sampleBytes = 0;
  for (int i = 0; i < 31; ++i) {
    const size_t h = 20 + 30 * size_t(i);
    ModuleSample& s = m.samples[i];
    const char* name = reinterpret_cast<const char*>(&bytes[h]);
    // A name may fill all 22 bytes without a terminator.
    s.name.assign(name, strnlen(name, 22));
    // The file counts lengths and loop points in 16-bit words.
    s.length = Word(bytes, h + 22) * 2u;
    s.finetune = bytes[h + 24];
    s.volume = bytes[h + 25];
    s.loopStart = Word(bytes, h + 26) * 2u;
    s.loopLength = Word(bytes, h + 28) * 2u;
    sampleBytes += s.length;
  }
  const size_t patternBytes = size_t(m.patternCount) * 64 * m.channels * 4;
  m.expectedSize = kHeaderSize + patternBytes + sampleBytes;
  // A longer file is accepted; expectedSize lets the caller notice extra bytes.
  if (bytes.size() < m.expectedSize) {
    error = "shorter than its patterns and samples";
    return std::nullopt;
  }

  m.cells.resize(patternBytes / 4);
  for (size_t i = 0; i < m.cells.size(); ++i) {
    const uint8_t* c = &bytes[kHeaderSize + 4 * i];
    // The sample number is split over two bytes: 01 AC 1C 20 gives sample 1, period 0x1AC = 428,
    // effect 0xC and parameter 0x20.
    m.cells[i] = {uint8_t((c[0] & 0xF0) | c[2] >> 4), uint16_t((c[0] & 0x0F) << 8 | c[1]), uint8_t(c[2] & 0x0F),
                  c[3]};
  }
  size_t at = kHeaderSize + patternBytes;
  for (ModuleSample& s : m.samples) {
    s.data.resize(s.length);
    std::memcpy(s.data.data(), &bytes[at], s.length);
    at += s.length;
  }
  return m;
}

}  // namespace datacheck
