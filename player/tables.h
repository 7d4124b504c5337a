// Conversions from module units to card values: every one is a table lookup.
#pragma once
#include "platform/types.h"
#include "player/profile.h"

namespace player {

// A row number is a finetune taken as an unsigned nibble, so -1 is row 15 and -8 is row 8. Callers
// index with it directly, so it has to stay within 0..15.
constexpr uint16_t kFinetuneRows = 16;
constexpr uint16_t kNotesPerRow = 36;
constexpr uint16_t kHighestNote = 35;
// This is the first entry of row 0, the row PeriodToNote is built from. Rows 8..15 start higher,
// up to 907, so a valid period can lie beyond this limit and NoteOf has to clamp it.
constexpr uint16_t kLargestTablePeriod = 856;  // PeriodToNote covers 0..856
// Large enough for 907, the largest period in any row, so every entry of PeriodTable has its own
// frequency entry.
constexpr uint16_t kFreqTableSize = 909;       // periods 0..908
constexpr uint16_t kSilenceLevel = 0x4E20;

// Rows 0..7 are finetunes 0..+7, rows 8..15 finetunes -8..-1.
inline constexpr uint16_t PeriodTable[kFinetuneRows][kNotesPerRow] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};


// Twice the note index for each period 0..856: the note whose finetune-0
// period is the smallest one not below the period. Built by the compiler.
struct PeriodToNoteTable {
  // Doubled indices run from 0 to 70, so a byte holds them.
  uint8_t entry[kLargestTablePeriod + 1];
  constexpr PeriodToNoteTable() : entry() {
    uint16_t note = kHighestNote;
    // One pass is enough because row 0 falls as the note rises: as p grows, the note can only move
    // down. Periods 0..113 give note 35, stored as 70; 114 is above 113, so the note drops to 34,
    // whose period is 120, and 68 is stored. At 856 the note reaches 0 and the inner loop stops,
    // since no p exceeds that entry. A larger limit would take the note below 0.
    for (uint16_t p = 0; p <= kLargestTablePeriod; ++p) {
      while (PeriodTable[0][note] < p) --note;
      entry[p] = uint8_t(note * 2);
    }
  }
  // There is no range check here; NoteOf clamps before it indexes.
  constexpr uint8_t operator[](uint16_t period) const { return entry[period]; }
};
inline constexpr PeriodToNoteTable PeriodToNote;

extern uint16_t FreqTable[kFreqTableSize];

// ProTracker's pitch: period p plays at 3,546,895 / p Hz (the Amiga's PAL
// clock), to the card's nearest step (two units of frequency control, bit 0
// being ignored, at 44,100 frames a second): half a step is 3,546,895 x 512
// / 44,100 / p samples a frame in 9-bit fractions, rounded, then doubled.
// Worked out per tick rather than kept in a table, which BRONTILE.COM's
// segment has no room for.
constexpr uint32_t kPalHalfSteps = 1816010240u;  // 3,546,895 x 512
inline uint16_t PalFreqOf(uint16_t period) {
  if (period == 0) return 0;
  uint32_t divisor = 44100u * period;
  uint32_t half = (kPalHalfSteps + divisor / 2) / divisor;
  return half > 0x7FFF ? 0xFFFE : uint16_t(half * 2);
}
// The same rate as the half step below it and the fraction of a half step
// above that, in 1/65,536 (a little under, never 65,536). Period above 0.
struct PalRate {
  uint32_t halfSteps;
  uint16_t fraction;
};
inline PalRate PalRateOf(uint16_t period) {
  uint32_t divisor = 44100u * period;
  return {kPalHalfSteps / divisor, uint16_t((kPalHalfSteps % divisor) / ((divisor >> 16) + 1))};
}
// ProTracker's volume 0..64 as a linear gain: 12-bit card levels, 6.02 dB a
// halving, volume 64 at the show's loudest level (0xDF8).
extern const uint16_t LinearVolumeLevels[65];
extern const uint16_t VolumeTable[64];
extern const uint8_t SineTable[32];

void BuildFreqTable();
void ClearFreqTable();

// GF1 level of a channel volume (0..63, or 0..64 in ProTracker's linear
// law) at the current master volume.
uint16_t VolumeLevel(uint16_t volume);

// Note index 0..35 of a period; periods beyond the table's largest count as
// its lowest note.
inline uint16_t NoteOf(uint16_t period) {
  // Period 907, the lowest note of row 8, becomes 856 and gives note 0. The search is against row
  // 0 whatever the finetune, so 850 from row 1 also gives note 0.
  if (period > kLargestTablePeriod) period = kLargestTablePeriod;
  return uint16_t(PeriodToNote[period] >> 1);
}

// Frequency control of a period; periods past the table hold the last entry.
inline uint16_t FreqOf(uint16_t period) {
  if (!profile.pitchFromShowClock) return PalFreqOf(period);
  if (period >= kFreqTableSize) period = kFreqTableSize - 1;
  return FreqTable[period];
}

// Periods fall along a row, so the last column is the smallest and the first the largest: 113 and
// 856 for row 0, 120 and 907 for row 8.
inline uint16_t SmallestPeriod(uint16_t finetuneRow) { return PeriodTable[finetuneRow][kHighestNote]; }
inline uint16_t LargestPeriod(uint16_t finetuneRow) { return PeriodTable[finetuneRow][0]; }

}  // namespace player
