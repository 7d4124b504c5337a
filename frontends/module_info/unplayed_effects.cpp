#include "frontends/module_info/unplayed_effects.h"

namespace module_info {

namespace {

struct Unplayed {
  uint8_t effect;
  int8_t sub;  // the E command's high nibble; -1 for a main effect
  const char* name;
  const char* consequence;
};

// The player's row-start and tick tables hold no action for these.
constexpr Unplayed kUnplayed[] = {
    {0x7, -1, "7xy tremolo", "the volume does not waver"},
    {0x8, -1, "8xx panning", "the channels keep the card's pans"},
    {0xE, 0x0, "E0x filter", "no effect on this card"},
    {0xE, 0x3, "E3x glissando", "tone portamento slides smoothly"},
    {0xE, 0x4, "E4x vibrato waveform", "vibrato stays a sine"},
    {0xE, 0x5, "E5x set finetune", "notes keep the sample's finetune"},
    {0xE, 0x6, "E6x pattern loop", "the song is shorter than in ProTracker"},
    {0xE, 0x7, "E7x tremolo waveform", "no effect, as tremolo is not played"},
    {0xE, 0x8, "E8x panning", "the channels keep the card's pans"},
    {0xE, 0xE, "EEx pattern delay", "the song is shorter than in ProTracker"},
    {0xE, 0xF, "EFx invert loop", "loops play unchanged"},
};

int Matching(const Cell& cell) {
  for (size_t i = 0; i < std::size(kUnplayed); ++i) {
    const Unplayed& u = kUnplayed[i];
    if (cell.effect != u.effect) continue;
    if (u.sub < 0 || (cell.param >> 4) == u.sub) return int(i);
  }
  return -1;
}

}  // namespace

std::vector<UnplayedEffect> UnplayedEffects(std::span<const uint8_t> bytes, const ModuleLayout& layout) {
  bool played[256] = {};
  int length = layout.songLength > 128 ? 128 : layout.songLength;
  for (int i = 0; i < length; ++i) played[layout.orders[i]] = true;
  uint32_t counts[std::size(kUnplayed)] = {};
  for (int p = 0; p < 256; ++p) {
    if (!played[p]) continue;
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < layout.channels; ++c) {
        int k = Matching(CellAt(bytes, layout, p, row, c));
        if (k >= 0) ++counts[k];
      }
  }
  std::vector<UnplayedEffect> found;
  for (size_t i = 0; i < std::size(kUnplayed); ++i)
    if (counts[i]) found.push_back({kUnplayed[i].name, counts[i], kUnplayed[i].consequence});
  return found;
}

}  // namespace module_info
