// The effect numbers of a pattern cell and the sub-commands of effect E, by
// name, and the dispatch tables the player fills by those names. Effects the
// player does not act on are named too, so that writers of modules and the
// tests speak of every cell the same way.
#pragma once
#include "platform/types.h"

namespace player {

// Byte 2's low nibble. Unscoped, so that the number stays at hand where the
// player compares or indexes with it.
enum Effect : uint8_t {
  kArpeggio = 0x0,  // also "no effect" with parameter 0
  kPortamentoUp = 0x1,
  kPortamentoDown = 0x2,
  kTonePortamento = 0x3,
  kVibrato = 0x4,
  kTonePortamentoVolumeSlide = 0x5,
  kVibratoVolumeSlide = 0x6,
  kTremolo = 0x7,
  kSetPanning = 0x8,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xA,
  kPositionJump = 0xB,
  kSetVolume = 0xC,
  kPatternBreak = 0xD,
  kExtended = 0xE,
  kSetSpeed = 0xF,  // speed below 0x20, tempo from 0x20
};

// Effect E's sub-command: the parameter's high nibble.
enum ExtendedEffect : uint8_t {
  kSetFilter = 0x0,
  kFinePortamentoUp = 0x1,
  kFinePortamentoDown = 0x2,
  kGlissandoControl = 0x3,
  kVibratoWaveform = 0x4,
  kSetFinetune = 0x5,
  kPatternLoop = 0x6,
  kTremoloWaveform = 0x7,
  kCoarsePanning = 0x8,
  kRetrigger = 0x9,
  kFineVolumeUp = 0xA,
  kFineVolumeDown = 0xB,
  kNoteCut = 0xC,
  kNoteDelay = 0xD,
  kPatternDelay = 0xE,
  kInvertLoop = 0xF,
};

constexpr uint16_t kEffectCount = 16;

constexpr ExtendedEffect SubCommandOf(uint8_t param) { return ExtendedEffect(param >> 4); }

// Effect E's parameter for a sub-command and its value y (0..15).
constexpr uint8_t ExtendedParam(ExtendedEffect sub, uint8_t y) { return uint8_t((sub << 4) | (y & 0x0F)); }

// One handler per effect number (or per sub-command), placed by name;
// numbers left unnamed get `none`. Built by the compiler.
template <typename Handler>
struct EffectTable {
  struct Entry {
    uint8_t number;  // an Effect or an ExtendedEffect
    Handler handler;
  };
  Handler entry[kEffectCount];
  template <unsigned N>
  constexpr EffectTable(Handler none, const Entry (&named)[N]) : entry() {
    for (Handler& h : entry) h = none;
    for (const Entry& e : named) entry[e.number] = e.handler;
  }
  constexpr Handler operator[](uint8_t number) const { return entry[number]; }
};

}  // namespace player
