/*
 * Checks what the effects do on the ticks after a row's first, by calling TickEffects directly on
 * the player's global channel records, with no timer or machine. One test walks a table of cases
 * on channel 0, setting song.counter by hand and comparing one observed value per tick. The other
 * checks that the steps common to all effects reach the song's channels and stop at its channel
 * count. Both need PlayerPowerOn and BuildFreqTable first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "player/channel_output.h"
#include "player/player_state.h"
#include "player/tables.h"
#include "player/tick_effects.h"

namespace {

using namespace player;

// Later ticks of one row on channel 0, starting from a channel record as the
// row start left it; one observed value per tick.
struct TickCase {
  // Shown by SCOPED_TRACE when a case fails, so it should identify the case on its own.
  const char* what;
  Effect effect;
  uint8_t param;
  // Replaces the whole record in these cases, so nothing carries over from the case before.
  std::function<void(ChannelState&)> setUp;
  std::function<int(const ChannelState&)> observe;
  // Its length decides how many ticks run. Entry 0 belongs to counter 1, so the third entry of EC3
  // is the tick that cuts.
  std::vector<int> perTick;
};

int Period(const ChannelState& c) { return c.period; }
int Freq(const ChannelState& c) { return c.freqControl; }
int Volume(const ChannelState& c) { return c.volume; }
// Reads the volume through CardVolume instead of the stored field, for effects that might alter
// only what the card gets.
int CardVolumeSeen(const ChannelState& c) { return CardVolume(c); }
// The tick's retrigger or note start, cleared as the set-up pass would.
int Started(const ChannelState& c) { return c.trigger == kTriggerNote; }

// Fields not set here are zero, including the effect, the finetune and the remembered vibrato and
// portamento values.
ChannelState Playing(uint16_t period, uint16_t volume = 32) {
  ChannelState c{};
  c.period = period;
  // Also a marker: a case that expects 1 from Freq shows that the tick did not write the frequency
  // at all.
  c.freqControl = 1;  // stands for whatever the last tick left
  c.volume = volume;
  // With the target equal to the period a tone portamento has nowhere to go, so cases that need a
  // slide set their own target.
  c.portaTarget = period;
  return c;
}

// Turns expected periods into expected frequency values, so cases can be written in periods. It
// reads FreqTable, which has to be built by then.
std::vector<int> Freqs(std::initializer_list<uint16_t> periods) {
  std::vector<int> v;
  for (uint16_t p : periods) v.push_back(FreqTable[p]);
  return v;
}

TEST(TickEffects, WorkedExamples) {
  PlayerPowerOn();
  // Must come before the case table, whose Freqs calls look up their expected values while the
  // vector is being initialised.
  BuildFreqTable();
  module.channelCount = 4;
  // Some cases worked through. Arpeggio 037 on 428 gives 3 semitones up (360), 7 up (285), then
  // the note itself, and repeats every three ticks. 2xx with 0x40 from 700 gives 764 and 828, then
  // 892, which is held at 856. Vibrato 448 is already at 422 on the first tick, so the position
  // moves before the sine is read; only the frequency swings, the period stays 428. A12 has both
  // nibbles set and the upper one wins, raising by 1, whereas 512 lowers by 1.
  const std::vector<TickCase> cases = {
      {"037 walks the arpeggio entries 1, 2, 0", kArpeggio, 0x37,
       [](ChannelState& c) { c = Playing(428); }, Freq, Freqs({360, 285, 428, 360, 285})},
      {"037 on note 33 stops at the highest note", kArpeggio, 0x37, [](ChannelState& c) { c = Playing(127); }, Freq,
       Freqs({113, 113, 127})},
      {"arpeggio on period 0 is the highest note", kArpeggio, 0x12, [](ChannelState& c) { c = Playing(0); }, Freq,
       Freqs({113, 113, 113})},
      {"arpeggio on a period past 856", kArpeggio, 0x01, [](ChannelState& c) { c = Playing(907); c.finetuneRow = 8; },
       Freq, Freqs({907, 856, 907})},
      {"000 leaves everything", kArpeggio, 0x00, [](ChannelState& c) { c = Playing(428); }, Freq, {1, 1, 1, 1, 1}},
      {"100 on period 0 gives the smallest", kPortamentoUp, 0x00, [](ChannelState& c) { c = Playing(0); }, Period,
       {113, 113, 113, 113, 113}},
      {"1xx larger than the period", kPortamentoUp, 0x80, [](ChannelState& c) { c = Playing(120); }, Period,
       {113, 113, 113, 113, 113}},
      {"1xx slides up", kPortamentoUp, 0x10, [](ChannelState& c) { c = Playing(428); }, Period, {412, 396, 380, 364, 348}},
      {"200 only refreshes the frequency", kPortamentoDown, 0x00, [](ChannelState& c) { c = Playing(428); }, Freq,
       Freqs({428, 428, 428, 428, 428})},
      {"205 on period 0", kPortamentoDown, 0x05, [](ChannelState& c) { c = Playing(0); }, Period, {5, 10, 15, 20, 25}},
      {"205 on period 0 gives frequency 0", kPortamentoDown, 0x05, [](ChannelState& c) { c = Playing(0); }, Freq, {0, 0, 0, 0, 0}},
      {"2xx stops at the largest", kPortamentoDown, 0x40, [](ChannelState& c) { c = Playing(700); }, Period,
       {764, 828, 856, 856, 856}},
      {"2xx at finetune -8 reaches 907", kPortamentoDown, 0xFF, [](ChannelState& c) { c = Playing(700); c.finetuneRow = 8; },
       Freq, Freqs({907, 907, 907, 907, 907})},
      {"308 down to its target", kTonePortamento, 0x08, [](ChannelState& c) { c = Playing(428); c.portaTarget = 381; }, Period,
       {420, 412, 404, 396, 388, 381, 381}},
      {"308 up to its target", kTonePortamento, 0x08, [](ChannelState& c) { c = Playing(381); c.portaTarget = 428; }, Period,
       {389, 397, 405, 413, 421, 428}},
      {"3xx faster than the period", kTonePortamento, 0xFF, [](ChannelState& c) { c = Playing(200); c.portaTarget = 113; },
       Period, {113}},
      {"448 swings around 428", kVibrato, 0x48, [](ChannelState& c) { c = Playing(428); }, Freq,
       Freqs({422, 417, 414, 413, 414, 417, 422, 428, 434, 439})},
      {"448 leaves the period", kVibrato, 0x48, [](ChannelState& c) { c = Playing(428); }, Period,
       {428, 428, 428, 428, 428}},
      {"4xF at the sine's peak", kVibrato, 0x1F, [](ChannelState& c) { c = Playing(428); c.vibratoPos = 60; }, Freq,
       Freqs({428 - 29})},
      {"vibrato stays inside the row's periods", kVibrato, 0x8F, [](ChannelState& c) { c = Playing(120); }, Freq,
       Freqs({113, 113, 113, 120, 141, 149, 141, 120})},
      {"vibrato on period 0 wraps to the largest", kVibrato, 0x8F, [](ChannelState& c) { c = Playing(0); }, Freq,
       Freqs({856})},
      {"6xy takes the remembered vibrato", kVibratoVolumeSlide, 0x00,
       [](ChannelState& c) { c = Playing(428); c.vibratoCommand = 0x48; }, Freq,
       Freqs({422, 417, 414})},
      {"5xy takes the remembered speed", kTonePortamentoVolumeSlide, 0x00, [](ChannelState& c) { c = Playing(428); c.portaTarget = 381; c.portaSpeed = 8; },
       Period, {420, 412}},
      {"A12 raises by 1", kVolumeSlide, 0x12, [](ChannelState& c) { c = Playing(428, 10); }, Volume, {11, 12, 13, 14, 15}},
      {"A02 lowers by 2", kVolumeSlide, 0x02, [](ChannelState& c) { c = Playing(428, 10); }, Volume, {8, 6, 4, 2, 0}},
      {"A0F from 10", kVolumeSlide, 0x0F, [](ChannelState& c) { c = Playing(428, 10); }, Volume, {0, 0}},
      {"A10 from 63", kVolumeSlide, 0x10, [](ChannelState& c) { c = Playing(428, 63); }, Volume, {63, 63}},
      {"512 lowers by 1", kTonePortamentoVolumeSlide, 0x12, [](ChannelState& c) { c = Playing(428, 10); }, Volume, {9, 8, 7}},
      {"521 raises by 1", kTonePortamentoVolumeSlide, 0x21, [](ChannelState& c) { c = Playing(428, 10); }, Volume, {11, 12, 13}},
      {"6F0 stops at 63", kVibratoVolumeSlide, 0xF0, [](ChannelState& c) { c = Playing(428, 60); }, Volume, {63, 63}},
      {"E91 every tick", kExtended, ExtendedParam(kRetrigger, 1), [](ChannelState& c) { c = Playing(428); }, Started, {1, 1, 1, 1, 1}},
      {"E92 at speed 6", kExtended, ExtendedParam(kRetrigger, 2), [](ChannelState& c) { c = Playing(428); }, Started, {0, 1, 0, 1, 0}},
      {"E90 never", kExtended, ExtendedParam(kRetrigger, 0), [](ChannelState& c) { c = Playing(428); }, Started, {0, 0, 0, 0, 0}},
      {"EC3 cuts at tick 3", kExtended, ExtendedParam(kNoteCut, 3), [](ChannelState& c) { c = Playing(428); }, Period, {428, 428, 0, 0, 0}},
      {"EC3 stops the frequency", kExtended, ExtendedParam(kNoteCut, 3), [](ChannelState& c) { c = Playing(428); }, Freq, {1, 1, 0, 0, 0}},
      {"EC3 keeps the volume", kExtended, ExtendedParam(kNoteCut, 3), [](ChannelState& c) { c = Playing(428, 40); }, Volume, {40, 40, 40, 40, 40}},
      {"EC0 never cuts", kExtended, ExtendedParam(kNoteCut, 0), [](ChannelState& c) { c = Playing(428); }, Period, {428, 428, 428, 428, 428}},
      {"EC6 not within speed 6", kExtended, ExtendedParam(kNoteCut, 6), [](ChannelState& c) { c = Playing(428); }, Period,
       {428, 428, 428, 428, 428}},
      {"ED3 starts the held note", kExtended, ExtendedParam(kNoteDelay, 3), [](ChannelState& c) { c = Playing(428); c.portaTarget = 214; },
       Started, {0, 0, 1, 0, 0}},
      {"ED3 brings the target period", kExtended, ExtendedParam(kNoteDelay, 3), [](ChannelState& c) { c = Playing(428); c.portaTarget = 214; },
       Period, {428, 428, 214, 214, 214}},
      {"ED8 never within speed 6", kExtended, ExtendedParam(kNoteDelay, 8), [](ChannelState& c) { c = Playing(428); }, Started, {0, 0, 0, 0, 0}},
      {"other effects do nothing", kSetPanning, 0x55, [](ChannelState& c) { c = Playing(428); }, Freq, {1, 1, 1}},
      // 50 x 13 >> 7 = 5 from the rounded sine's index 2 (the truncated one's 49 gives 4).
      {"42D reads the rounded sine", kVibrato, 0x2D, [](ChannelState& c) { c = Playing(428); }, Freq, Freqs({423})},
      {"7xy does nothing", kTremolo, 0x48, [](ChannelState& c) { c = Playing(428, 40); }, CardVolumeSeen, {40, 40, 40}},
  };
  for (const TickCase& t : cases) {
    SCOPED_TRACE(t.what);
    ChannelState& channel = channels[0];
    // Comes before the effect and parameter are stored, because the set-up assigns the whole
    // record and would wipe them.
    t.setUp(channel);
    channel.effect = t.effect;
    channel.effectParam = t.param;
    std::vector<int> seen;
    for (size_t k = 0; k < t.perTick.size(); ++k) {
      // Cleared before each tick, so a start that is observed belongs to this tick alone. E92 then
      // reads 0, 1, 0, 1, 0.
      channel.trigger = kTriggerNone;
      // Starts at 1, as counter 0 is the row's first tick. Cuts, delays and retriggers depend on
      // this number: E92 fires at 2 and 4.
      song.counter = uint8_t(k + 1);
      TickEffects();
      seen.push_back(t.observe(channel));
    }
    // Compares the whole sequence at once, so a failure prints all ticks and shows where they
    // part.
    EXPECT_EQ(seen, t.perTick);
  }
}

TEST(TickEffects, CommonStepsRunForEveryChannel) {
  PlayerPowerOn();
  BuildFreqTable();
  // Fewer than the eight records filled below, which leaves channels 6 and 7 to show where the
  // loop must stop.
  module.channelCount = 6;
  song.counter = 1;
  for (uint16_t c = 0; c < 8; ++c) {
    // Each channel gets its own volume, 10 to 17, so a value taken from the wrong channel is
    // noticed.
    channels[c] = Playing(428, uint16_t(10 + c));
    channels[c].effect = kVolumeSlide;
    // A01 lowers the volume by 1 per tick, which separates the volume before the tick from the one
    // after it.
    channels[c].effectParam = 0x01;
  }
  TickEffects();
  for (uint16_t c = 0; c < 6; ++c) {
    // Channel 2, for example, starts at 12: lastVolume becomes 12 and volume 11. Saving after the
    // slide would give 11 for both.
    EXPECT_EQ(channels[c].lastVolume, 10 + c) << "the volume as the tick found it";
    EXPECT_EQ(channels[c].volume, 9 + c);
  }
  EXPECT_EQ(channels[6].volume, 16) << "channels past the song's count are left alone";
  // Still the zero from Playing, so the saving of the old volume stops at the channel count too.
  EXPECT_EQ(channels[6].lastVolume, 0);
}

}  // namespace
