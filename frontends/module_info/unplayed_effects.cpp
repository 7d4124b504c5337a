#include "frontends/module_info/unplayed_effects.h"

#include <algorithm>

namespace module_info {

namespace {

using namespace protracker;

struct Unplayed {
  Effect effect;
  int8_t sub;  // the E command's high nibble; -1 for a main effect
  bool protracker;  // ProTracker's way of playing passes over it too
  const char* consequence;
};

// The show's player's row-start and tick tables hold no action for these;
// ProTracker's way acts on all but the last four, as ProTracker 2.3 does.
constexpr Unplayed kUnplayed[] = {
    {kTremolo, -1, false, "the volume does not waver"},
    {kExtended, kGlissandoControl, false, "tone portamento slides smoothly"},
    {kExtended, kVibratoWaveform, false, "vibrato stays a sine"},
    {kExtended, kSetFinetune, false, "notes keep the sample's finetune"},
    {kExtended, kPatternLoop, false, "the song is shorter than in ProTracker"},
    {kExtended, kTremoloWaveform, false, "no effect, as tremolo is not played"},
    {kExtended, kPatternDelay, false, "the song is shorter than in ProTracker"},
    {kSetPanning, -1, true, "the channels keep the card's pans"},
    {kExtended, kSetFilter, true, "no effect on this card"},
    {kExtended, kCoarsePanning, true, "the channels keep the card's pans"},
    {kExtended, kInvertLoop, true, "loops play unchanged"},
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

std::vector<UnplayedEffect> UnplayedEffects(std::span<const uint8_t> bytes, const ModuleLayout& layout,
                                            Playing playing) {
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
  // In the order of effect numbers, as a reader of the list expects.
  std::vector<size_t> order(std::size(kUnplayed));
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [](size_t a, size_t b) {
    return std::pair(kUnplayed[a].effect, kUnplayed[a].sub) < std::pair(kUnplayed[b].effect, kUnplayed[b].sub);
  });
  std::vector<UnplayedEffect> found;
  for (size_t i : order)
    if (counts[i] && (playing == Playing::kShowPlayer || kUnplayed[i].protracker)) found.push_back({NameOf(kUnplayed[i]), counts[i], kUnplayed[i].consequence});
  return found;
}

}  // namespace module_info
