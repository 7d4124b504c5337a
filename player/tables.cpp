/*
 * Turns periods and volumes into values for the card, from constant tables and one filled at run
 * time. BuildFreqTable has to run before FreqOf looks up a period by the show's clock, since
 * entries read 0 until then and again after ClearFreqTable. VolumeLevel follows the profile's
 * volume law and reads the master volume at each call, so a new master counts from the next call.
 */
#include "player/tables.h"

#include "player/player_state.h"

namespace player {

uint16_t FreqTable[kFreqTableSize];

const uint16_t LinearVolumeLevels[65] = {
    0,    2039, 2295, 2445, 2551, 2634, 2701, 2758, 2807, 2851, 2890, 2925, 2957, 2987, 3014, 3040, 3064,
    3086, 3107, 3127, 3146, 3164, 3181, 3198, 3213, 3229, 3243, 3257, 3270, 3283, 3296, 3308, 3320,
    3331, 3342, 3353, 3363, 3373, 3383, 3393, 3402, 3411, 3420, 3429, 3438, 3446, 3454, 3462, 3470,
    3477, 3485, 3492, 3499, 3506, 3513, 3520, 3527, 3533, 3540, 3546, 3552, 3558, 3564, 3570, 3576,
};

const uint16_t VolumeTable[64] = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0,
    0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300,
    0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0, 0xCAF0,
    0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150,
    0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0,
    0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810, 0xD890,
    0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0, 0xDBF0,
    0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80,
};

// 255 x sin(pi x i / 32), rounded: half a wave; the vibrato applies the sign.
const uint8_t SineTable[32] = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

// Periods below 108 keep their old entry. Period 428 gives q = 8363, which is 194.49 x 43, so 194
// is stored.
void BuildFreqTable() {
  for (uint16_t p = 108; p <= 908; ++p) {
    uint16_t q = uint16_t(3579364u / p);  // the playback rate in Hz
    uint32_t scaled = uint32_t(q) * 100u;
    uint16_t t = uint16_t(scaled / 4300u);
    if (scaled % 4300u >= 2150u) ++t;  // q / 43, rounded
    FreqTable[p] = t;
  }
}

void ClearFreqTable() {
  for (uint16_t p = 0; p < kFreqTableSize; ++p) FreqTable[p] = 0;
}

uint16_t VolumeLevel(uint16_t volume) {
  if (!profile.volumeCurveTo63) {
    // Linear: the channel's and the master's gains multiply, their levels add.
    uint16_t master = platform::LoadShared16(&module.masterVolume);
    if (volume == 0 || master == 0) return kSilenceLevel;
    if (volume > 64) volume = 64;
    if (master > 64) master = 64;
    // Taking off the level of 64 makes full master neutral. Volume 32 at master 32 gives 3320 +
    // 3320 - 3576 = 3064, the entry for 16.
    int16_t level = int16_t(LinearVolumeLevels[volume] + LinearVolumeLevels[master] - LinearVolumeLevels[64]);
    return level <= int16_t(kSilenceLevel >> 4) ? kSilenceLevel : uint16_t(uint16_t(level) << 4);
  }
  uint16_t product = uint16_t(volume * platform::LoadShared16(&module.masterVolume));
  // Divides by 64, with bit 5 rounding halves up: 32 x 33 = 1056 is 16.5 and gives 17. Volume 63
  // at master 64 reaches 63, the last entry; the index is not checked, so callers must stay within
  // that.
  uint16_t index = uint16_t((product >> 6) + ((product >> 5) & 1));
  return VolumeTable[index];
}

}  // namespace player
