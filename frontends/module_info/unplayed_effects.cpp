#include "frontends/module_info/unplayed_effects.h"

namespace module_info {

namespace {

using namespace protracker;

struct Unplayed {
  Effect effect;
  int8_t sub;  // the E command's high nibble; -1 for a main effect
  const char* consequence;
};

// The player's row-start and tick tables hold no action for these.
constexpr Unplayed kUnplayed[] = {
    {kTremolo, -1, "the volume does not waver"},
    {kSetPanning, -1, "the channels keep the card's pans"},
    {kExtended, kSetFilter, "no effect on this card"},
    {kExtended, kGlissandoControl, "tone portamento slides smoothly"},
    {kExtended, kVibratoWaveform, "vibrato stays a sine"},
    {kExtended, kSetFinetune, "notes keep the sample's finetune"},
    {kExtended, kPatternLoop, "the song is shorter than in ProTracker"},
    {kExtended, kTremoloWaveform, "no effect, as tremolo is not played"},
    {kExtended, kCoarsePanning, "the channels keep the card's pans"},
    {kExtended, kPatternDelay, "the song is shorter than in ProTracker"},
    {kExtended, kInvertLoop, "loops play unchanged"},
};

const char* NameOf(const Unplayed& u) { return u.sub < 0 ? kEffectNames[u.effect] : kExtendedEffectNames[u.sub]; }

int Matching(const Cell& cell) {
  for (size_t i = 0; i < std::size(kUnplayed); ++i) {
    const Unplayed& u = kUnplayed[i];
    if (cell.effect != u.effect) continue;
    if (u.sub < 0 || SubCommandOf(cell.param) == u.sub) return int(i);
  }
  return -1;
}

}  // namespace

std::vector<UnplayedEffect> UnplayedEffects(std::span<const uint8_t> bytes, const ModuleLayout& layout) {
  // The patterns the order list plays; with pattern pairs, an entry and its
  // neighbour in the pair name the same one.
  bool played[256] = {};
  int length = layout.songLength > 128 ? 128 : layout.songLength;
  for (int i = 0; i < length; ++i) played[layout.patternPairs ? layout.orders[i] & 0xFE : layout.orders[i]] = true;
  uint32_t counts[std::size(kUnplayed)] = {};
  for (int p = 0; p < 256; ++p) {
    if (!played[p]) continue;
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int c = 0; c < layout.channels; ++c) {
        int k = Matching(CellAt(bytes, layout, p, row, c));
        if (k >= 0) ++counts[k];
      }
  }
  std::vector<UnplayedEffect> found;
  for (size_t i = 0; i < std::size(kUnplayed); ++i)
    if (counts[i]) found.push_back({NameOf(kUnplayed[i]), counts[i], kUnplayed[i].consequence});
  return found;
}

}  // namespace module_info
