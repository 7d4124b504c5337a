/*
 * Turns the generator's module into the bytes of a ProTracker file. The sample count, order list
 * and restart are checked first; then title, samples, orders and cells are copied into the
 * writer's own structure, which module_writer encodes at the end. A broken rule throws, so the
 * caller never gets bytes for it.
 */
#include "tools/modgen/module.h"

#include <stdexcept>

#include "tools/modgen/tuning.h"
#include "tools/module_writer/module_writer.h"

namespace modgen {

std::vector<uint8_t> EncodeModule(const Module& module) {
  if (module.samples.size() > kSampleSlots) throw std::invalid_argument("too many samples");
  if (module.orders.empty() || module.orders.size() > module_writer::kOrderEntries)
    throw std::invalid_argument("order list must hold 1..128 entries");
  if (module.restart >= module.orders.size()) throw std::invalid_argument("restart past the end");
  for (uint8_t p : module.orders)
    if (p >= module.patterns.size()) throw std::invalid_argument("order names a missing pattern");

  module_writer::Module file;
  file.title = module.title;
  file.signature = "6CHN";
  for (const Sample& s : module.samples)
    file.samples.push_back(module_writer::PlayableSample(s.name, s.data, s.loopStart, s.loopLength, s.volume));
  module_writer::FillUnusedSlots(file);
  file.songLength = uint8_t(module.orders.size());
  file.restart = module.restart;
  std::copy(module.orders.begin(), module.orders.end(), file.orders.begin());
  for (size_t p = 0; p < module.patterns.size(); ++p) {
    for (int row = 0; row < kRows; ++row) {
      for (int channel = 0; channel < kChannels; ++channel) {
        const Cell& cell = module.patterns[p].rows[size_t(row)][size_t(channel)];
        if (cell.sample > module.samples.size()) throw std::invalid_argument("cell names a missing sample");
        // Cell notes are stored one above their index, so 18 asks for the period of index 17,
        // while 0 writes period 0, no note.
        file.At(int(p), row, channel) = {cell.sample, uint16_t(cell.note ? NotePeriod(cell.note - 1) : 0),
                                         cell.effect, cell.param};
      }
    }
  }
  return module_writer::Encode(file);
}

}  // namespace modgen
