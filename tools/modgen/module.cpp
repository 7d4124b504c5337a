/*
 * Checks a module and serialises it in file order: title, 31 sample headers, order table,
 * signature, pattern cells, then the sample data. The order list is checked before any output,
 * samples and cells as they are reached; a throw discards the partial result.
 */
#include "tools/modgen/module.h"

#include <stdexcept>

#include "tools/modgen/tuning.h"

namespace modgen {
namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

// High byte first: 0x1234 goes out as 0x12, 0x34.
void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void CheckSample(const Sample& s) {
  const int length = int(s.data.size());
  if (length % 2 || length >= 65536) throw std::invalid_argument(s.name + ": bad length");
  if (s.loopStart % 2 || s.loopLength % 2 || s.loopStart + s.loopLength > length)
    throw std::invalid_argument(s.name + ": loop outside the sample");
  // One word is what EncodeModule writes for a one-shot sample, so a real loop of that length
  // could not be told apart.
  if (s.loopLength == 2) throw std::invalid_argument(s.name + ": a 1-word loop means none");
  if (s.volume > 64) throw std::invalid_argument(s.name + ": volume above 64");
}

}  // namespace

std::vector<uint8_t> EncodeModule(const Module& module) {
  if (module.samples.size() > kSampleSlots) throw std::invalid_argument("too many samples");
  if (module.orders.empty() || module.orders.size() > 128)
    throw std::invalid_argument("order list must hold 1..128 entries");
  if (module.restart >= module.orders.size()) throw std::invalid_argument("restart past the end");
  for (uint8_t p : module.orders)
    if (p >= module.patterns.size()) throw std::invalid_argument("order names a missing pattern");

  std::vector<uint8_t> out;
  PutText(out, module.title, 20);
  for (int i = 0; i < kSampleSlots; ++i) {
    if (i < int(module.samples.size())) {
      const Sample& s = module.samples[i];
      CheckSample(s);
      PutText(out, s.name, 22);
      // Lengths and loop positions are stored in two-byte words, which is why CheckSample insists
      // on even values.
      PutWord(out, int(s.data.size() / 2));
      out.push_back(0);  // finetune
      out.push_back(s.volume);
      // A one-shot sample has the customary loop of one word at the start.
      PutWord(out, s.loopLength ? s.loopStart / 2 : 0);
      PutWord(out, s.loopLength ? s.loopLength / 2 : 1);
    } else {
      PutText(out, "", 22);
      PutWord(out, 0);
      out.push_back(0);
      out.push_back(0);
      PutWord(out, 0);
      PutWord(out, 1);
    }
  }
  out.push_back(uint8_t(module.orders.size()));
  out.push_back(module.restart);
  // The table takes 128 bytes however short the song is, so the patterns start at offset 20 + 31 *
  // 30 + 2 + 128 + 4 = 1084.
  for (int i = 0; i < 128; ++i) out.push_back(i < int(module.orders.size()) ? module.orders[i] : 0);
  PutText(out, "6CHN", 4);

  for (const Pattern& pattern : module.patterns) {
    for (const auto& row : pattern.rows) {
      for (const Cell& cell : row) {
        const int period = cell.note ? NotePeriod(cell.note - 1) : 0;
        if (cell.sample > module.samples.size()) throw std::invalid_argument("cell names a missing sample");
        // The sample number is split around the 12-bit period: its high nibble goes here, its low
        // nibble in the third byte. Sample 0x12, period 0x1AC, effect 0xC and parameter 0x28
        // become 11 AC 2C 28.
        out.push_back(uint8_t((cell.sample & 0xF0) | (period >> 8)));
        out.push_back(uint8_t(period));
        out.push_back(uint8_t((cell.sample << 4) | (cell.effect & 0x0F)));
        out.push_back(cell.param);
      }
    }
  }
  for (const Sample& s : module.samples)
    for (int8_t v : s.data) out.push_back(uint8_t(v));
  return out;
}

}  // namespace modgen
