#include "frontends/module_info/module_layout.h"

#include <cstring>

namespace module_info {

namespace {

uint16_t BigEndianWord(const uint8_t* at) { return uint16_t((at[0] << 8) | at[1]); }

std::string NameAt(const uint8_t* at, size_t size) {
  std::string name(reinterpret_cast<const char*>(at), size);
  name.resize(std::strlen(name.c_str()));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

uint64_t ModuleLayout::SampleBytesRead() const {
  uint64_t total = 0;
  for (const SampleHeader& s : samples)
    if (s.length > 4) total += s.length;
  return total;
}

int ChannelsOfSignature(std::span<const uint8_t, 4> signature) {
  struct Known {
    char text[5];
    int channels;
  };
  static constexpr Known kKnown[] = {{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8}, {"OCTA", 8}};
  for (const Known& k : kKnown)
    if (std::memcmp(signature.data(), k.text, 4) == 0) return k.channels;
  return 0;
}

ModuleLayout ReadLayout(std::span<const uint8_t> bytes, bool has31Samples) {
  ModuleLayout layout;
  const uint8_t* b = bytes.data();
  layout.title = NameAt(b, 20);
  layout.sampleCount = has31Samples ? 31 : 15;
  layout.headerBytes = has31Samples ? 1084 : 600;
  if (has31Samples) {
    layout.signature.assign(reinterpret_cast<const char*>(b + 1080), 4);
    layout.channels = ChannelsOfSignature(bytes.subspan<1080, 4>());
  }
  for (int s = 0; s < layout.sampleCount; ++s) {
    const uint8_t* h = b + 20 + 30 * s;
    SampleHeader sample;
    sample.number = s + 1;
    sample.name = NameAt(h, 22);
    sample.length = uint32_t(BigEndianWord(h + 22)) * 2;
    sample.finetune = int8_t((h[24] & 0x0F) >= 8 ? (h[24] & 0x0F) - 16 : (h[24] & 0x0F));
    sample.volume = h[25];
    // The 31-sample layout stores the loop in words, the 15-sample one in bytes.
    uint32_t scale = has31Samples ? 2 : 1;
    sample.loopStart = BigEndianWord(h + 26) * scale;
    sample.loopLength = BigEndianWord(h + 28) * scale;
    layout.samples.push_back(sample);
  }
  const uint8_t* song = b + (has31Samples ? 950 : 470);
  layout.songLength = song[0];
  layout.restart = song[1];
  int highest = 0;
  for (int i = 0; i < 128; ++i) {
    layout.orders[i] = song[2 + i];
    if (song[2 + i] > highest) highest = song[2 + i];
  }
  layout.patternCount = highest + 1;
  return layout;
}

Cell CellAt(std::span<const uint8_t> bytes, const ModuleLayout& layout, int pattern, int row, int channel) {
  size_t at = layout.headerBytes + (size_t(pattern) * 64 + size_t(row)) * size_t(layout.channels) * 4 + size_t(channel) * 4;
  if (at + 4 > bytes.size()) return Cell{0, 0, 0, 0};
  const uint8_t* c = bytes.data() + at;
  return Cell{uint16_t((c[0] & 0xF0) | (c[2] >> 4)), uint16_t(((c[0] << 8) | c[1]) & 0x0FFF), uint8_t(c[2] & 0x0F),
              c[3]};
}

}  // namespace module_info
