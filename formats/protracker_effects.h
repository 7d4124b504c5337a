// The effect numbers of a pattern cell and the sub-commands of effect E, by
// name, with the names people read them by ("E6x pattern loop").
// Host-free and DOS-safe.
#pragma once
#include "platform/types.h"

namespace protracker {

// Byte 2's low nibble. Unscoped, so that the number stays at hand where a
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

inline constexpr const char* kEffectNames[kEffectCount] = {
    "0xy arpeggio",        "1xx portamento up",   "2xx portamento down",
    "3xx tone portamento", "4xy vibrato",         "5xy tone portamento and volume slide",
    "6xy vibrato and volume slide", "7xy tremolo", "8xx panning",
    "9xx sample offset",   "Axy volume slide",    "Bxx position jump",
    "Cxx set volume",      "Dxx pattern break",   "Exy extended",
    "Fxx speed and tempo",
};

inline constexpr const char* kExtendedEffectNames[kEffectCount] = {
    "E0x filter",        "E1x fine portamento up", "E2x fine portamento down", "E3x glissando",
    "E4x vibrato waveform", "E5x set finetune",    "E6x pattern loop",         "E7x tremolo waveform",
    "E8x panning",       "E9x retrigger",          "EAx fine volume up",       "EBx fine volume down",
    "ECx note cut",      "EDx note delay",         "EEx pattern delay",        "EFx invert loop",
};

}  // namespace protracker
