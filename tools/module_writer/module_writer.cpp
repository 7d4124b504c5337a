/*
 * Turns a Module held in memory into the bytes of a module file, and helps build one that a
 * tracker would accept. The signature steers everything: it sets the sample slots, the channels to
 * a row and whether patterns are stored as pairs, so it should be settled before cells are placed
 * or slots filled. Encode appends each part to one growing buffer in file order, with no offsets
 * to patch afterwards, and throws when a part does not fit the layout.
 */
#include "tools/module_writer/module_writer.h"

#include <algorithm>
#include <stdexcept>

namespace module_writer {

namespace {

constexpr size_t kTitleBytes = protracker::kTitleBytes;
constexpr size_t kNameBytes = protracker::kSampleNameBytes;
constexpr size_t kSignatureBytes = protracker::kSignatureBytes;

// Pads with zeros to exactly `size` bytes, so the fields after it keep their places. A text that
// fills the field is stored without a closing zero.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size, const char* what) {
  if (text.size() > size) throw std::invalid_argument(std::string(what) + " \"" + text + "\" is too long");
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {  // big-endian, as modules store them
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

// The order of these calls is the stored layout: 22 + 2 + 1 + 1 + 2 + 2 = 30 bytes a slot.
void PutSampleHeader(std::vector<uint8_t>& out, const Sample& s) {
  PutText(out, s.name, kNameBytes, "sample name");
  PutWord(out, s.words);
  out.push_back(s.finetune);
  out.push_back(s.volume);
  PutWord(out, s.loopStart);
  PutWord(out, s.loopLength);
}

void PutCell(std::vector<uint8_t>& out, const Cell& c) {
  if (c.period > protracker::kLargestCellPeriod)
    throw std::invalid_argument("period " + std::to_string(c.period) + " is over 12 bits");
  uint8_t bytes[protracker::kCellBytes];
  protracker::EncodeCell({c.sample, c.period, c.effect, c.param}, bytes);
  out.insert(out.end(), bytes, bytes + protracker::kCellBytes);
}

// Null for an empty, wrongly sized or unknown signature. The size is checked first because the
// lookup gets a bare pointer with no length.
const protracker::Signature* SignatureOf(const std::string& signature) {
  if (signature.size() != protracker::kSignatureBytes) return nullptr;
  return protracker::FindSignature(reinterpret_cast<const uint8_t*>(signature.data()), protracker::kAllSignatures);
}

}  // namespace

int ChannelsOf(const std::string& signature) {
  const protracker::Signature* s = SignatureOf(signature);
  return s ? s->channels : 4;
}

int Module::Channels() const { return ChannelsOf(signature); }

int Module::PatternCount() const {
  // Looks at all 128 entries, those past songLength too. With pairs, a highest entry of 6 names
  // pair 3, which makes 4 patterns.
  int highest = *std::max_element(orders.begin(), orders.end());
  const protracker::Signature* s = SignatureOf(signature);
  return s && s->patternPairs ? protracker::PairOfOrderEntry(uint8_t(highest)) + 1 : highest + 1;
}

// Growing the list can move the patterns, so a reference from an earlier call may no longer hold.
Pattern& Module::At(int pattern) {
  if (patterns.size() <= size_t(pattern)) patterns.resize(size_t(pattern) + 1);
  Pattern& p = patterns[size_t(pattern)];
  p.resize(size_t(kRows * Channels()));
  return p;
}

Cell& Module::At(int pattern, int row, int channel) {
  // Checked before the pattern is fetched, so a bad row or channel adds no pattern.
  if (row < 0 || row >= kRows || channel < 0 || channel >= Channels())
    throw std::out_of_range("no cell at row " + std::to_string(row) + " channel " + std::to_string(channel));
  return At(pattern)[size_t(row * Channels() + channel)];
}

std::vector<uint8_t> Encode(const Module& module) {
  if (module.samples.size() > size_t(module.SampleSlots())) throw std::invalid_argument("too many samples");
  if (!module.signature.empty() && module.signature.size() != kSignatureBytes)
    throw std::invalid_argument("a signature has 4 characters");
  const int patternCount = module.PatternCount();
  if (module.patterns.size() > size_t(patternCount))
    throw std::invalid_argument("pattern " + std::to_string(module.patterns.size() - 1) +
                                " is past the highest order entry");
  const size_t cellsPerPattern = size_t(kRows * module.Channels());

  std::vector<uint8_t> out;
  PutText(out, module.title, kTitleBytes, "title");
  for (int i = 0; i < module.SampleSlots(); ++i)
    PutSampleHeader(out, i < int(module.samples.size()) ? module.samples[size_t(i)] : Sample{});
  out.push_back(module.songLength);
  out.push_back(module.restart);
  out.insert(out.end(), module.orders.begin(), module.orders.end());
  if (!module.signature.empty()) out.insert(out.end(), module.signature.begin(), module.signature.end());

  const protracker::Signature* signature = SignatureOf(module.signature);
  const bool pairs = signature && signature->patternPairs;
  for (int p = 0; p < patternCount; ++p) {
    const Pattern* pattern = size_t(p) < module.patterns.size() ? &module.patterns[size_t(p)] : nullptr;
    if (pattern && !pattern->empty() && pattern->size() != cellsPerPattern)
      throw std::invalid_argument("pattern " + std::to_string(p) + " has " + std::to_string(pattern->size()) +
                                  " cells, not " + std::to_string(cellsPerPattern));
    // A pattern that is absent or left empty reads as blank cells, so its full size is still
    // written.
    auto cell = [&](size_t c) { return pattern && !pattern->empty() ? (*pattern)[c] : Cell{}; };
    if (!pairs) {
      for (size_t c = 0; c < cellsPerPattern; ++c) PutCell(out, cell(c));
      continue;
    }
    // Memory keeps eight channels to a row, the file all 64 rows of one half and then the other.
    // Row 2, channel 3 of the second half is cell 2 * 8 + 4 + 3 = 23.
    for (int half = 0; half < 2; ++half)
      for (int row = 0; row < kRows; ++row)
        for (int channel = 0; channel < 4; ++channel) PutCell(out, cell(size_t(row * 8 + half * 4 + channel)));
  }
  for (const Sample& s : module.samples) out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

Sample PlayableSample(const std::string& name, const std::vector<int8_t>& data, int loopStart, int loopLength,
                      uint8_t volume) {
  const int length = int(data.size());
  if (length % 2 || length >= 0x10000) throw std::invalid_argument(name + ": bad length");
  if (loopStart < 0 || loopLength < 0 || loopStart % 2 || loopLength % 2 || loopStart + loopLength > length)
    throw std::invalid_argument(name + ": loop outside the sample");
  // Stored as one word, it would look the same as the mark for no loop written below.
  if (loopLength == 2) throw std::invalid_argument(name + ": a 1-word loop means none");
  if (volume > 64) throw std::invalid_argument(name + ": volume above 64");
  Sample s;
  s.name = name;
  s.words = uint16_t(length / 2);
  s.volume = volume;
  // Bytes become words: a loop at 200 of 400 bytes is stored as 100 and 200. Without a loop the
  // given start is dropped.
  s.loopStart = uint16_t(loopLength ? loopStart / 2 : 0);
  s.loopLength = uint16_t(loopLength ? loopLength / 2 : 1);
  s.data.assign(data.begin(), data.end());
  return s;
}

// The slot count follows the signature, 15 or 31, and a longer list is cut to it.
void FillUnusedSlots(Module& module) {
  Sample unused;
  unused.loopLength = 1;
  module.samples.resize(size_t(module.SampleSlots()), unused);
}

}  // namespace module_writer
