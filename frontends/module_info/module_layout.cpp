/*
 * Decodes a module's header into a ModuleLayout, then uses that layout to find single cells in the
 * pattern data. ReadLayout picks the 31- or 15-sample format and indexes the bytes without a size
 * check, so the whole header must be present. CellAt takes its geometry from the layout's
 * headerBytes, channels and patternPairs, and does check its position against the end of the
 * bytes.
 */
#include "frontends/module_info/module_layout.h"

#include <cstring>

namespace module_info {

namespace {

using namespace protracker;

std::string NameAt(const uint8_t* at, size_t size) {
  std::string name(reinterpret_cast<const char*>(at), size);
  // Cuts the name at its first NUL, so "abc", NUL, "xyz" becomes "abc". A name that fills its
  // field has no NUL of its own; c_str() supplies one.
  name.resize(std::strlen(name.c_str()));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

ModuleLayout ReadLayout(std::span<const uint8_t> bytes, const Signature* signature, Playing playing) {
  ModuleLayout layout;
  const uint8_t* b = bytes.data();
  const Layout& format = signature ? kLayout31 : kLayout15;
  layout.title = NameAt(b, kTitleBytes);
  layout.sampleCount = format.sampleCount;
  layout.headerBytes = format.patternsAt;
  // Without a signature the defaults stay: four channels, and an empty text that FormatName takes
  // as the mark of the 15-sample layout.
  if (signature) {
    layout.signature = signature->text;
    layout.channels = signature->channels;
    layout.patternPairs = signature->patternPairs;
  }
  for (int s = 0; s < layout.sampleCount; ++s) {
    const uint8_t* h = b + SampleHeaderAt(uint16_t(s));
    SampleHeader sample;
    sample.number = s + 1;
    sample.name = NameAt(h, kSampleNameBytes);
    sample.length = uint32_t(BigEndianWord(h + kSampleWords)) * 2;
    sample.finetune = SignedFinetune(h[kSampleFinetune]);
    sample.volume = h[kSampleVolume];
    // The loop is stored in words; the show's player reads the 15-sample layout's in bytes.
    uint32_t scale = signature || playing == Playing::kProTracker ? 2 : 1;
    sample.loopStart = BigEndianWord(h + kSampleLoopStart) * scale;
    sample.loopLength = BigEndianWord(h + kSampleLoopLength) * scale;
    layout.samples.push_back(sample);
  }
  const uint8_t* song = b + format.songFieldsAt;
  layout.songLength = song[0];
  layout.restart = song[1];
  int highest = 0;
  for (int i = 0; i < kOrderEntries; ++i) {
    layout.orders[i] = song[2 + i];
    if (song[2 + i] > highest) highest = song[2 + i];
  }
  // With pattern pairs this counts pairs, not four-channel patterns.
  layout.patternCount = layout.patternPairs ? PairOfOrderEntry(uint8_t(highest)) + 1 : highest + 1;
  return layout;
}

Cell CellAt(std::span<const uint8_t> bytes, const ModuleLayout& layout, int pattern, int row, int channel) {
  size_t at;
  if (layout.patternPairs) {
    // Pair p: four-channel patterns 2p (channels 0..3) and 2p + 1 (4..7).
    size_t half = size_t(PairOfOrderEntry(uint8_t(pattern))) * 2 + size_t(channel / 4);
    // Channel 5 of pair 1 lies in half 1 * 2 + 1 = 3, at column 1 of its row.
    at = layout.headerBytes + (half * kRowsPerPattern + size_t(row)) * 4 * kCellBytes + size_t(channel % 4) * kCellBytes;
  } else {
    at = layout.headerBytes + (size_t(pattern) * kRowsPerPattern + size_t(row)) * size_t(layout.channels) * kCellBytes +
         size_t(channel) * kCellBytes;
  }
  // UnplayedEffects walks the patterns of the order list without comparing them with the size of
  // the data, and relies on this check.
  if (at + kCellBytes > bytes.size()) return Cell{0, 0, kArpeggio, 0};
  return DecodeCell(bytes.data() + at);
}

}  // namespace module_info
