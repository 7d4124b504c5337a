/*
 * Checks what the player's RampDownPass and SetUpPass write to the sound card. Apart from the last
 * test, which calls IsRestarting by itself, the tests fill in module and channels inside a StubRig
 * run, let the passes act on them, build the expected port accesses as a CardSequence and compare
 * these with the card's log. The set-up pass walks the channels twice, first for position, volume
 * and frequency, then to start new notes, so its expected sequences end with a second round of
 * selects.
 */
#include <gtest/gtest.h>

#include "player/player_state.h"
#include "player/tables.h"
#include "player/voice_update.h"
#include "tests/player/stub_rig.h"

namespace {

namespace gf1 = platform::gf1;

using namespace player;
using player_test::CardSequence;
using Rig = player_test::StubRig;
using player_test::SameAccesses;

// A channel on which nothing has changed: previous and current sample are equal, and so are last
// and current volume. A test then alters just the fields it is about.
ChannelState Voice(uint32_t start, uint16_t end, uint16_t loopStart, uint16_t sampleNum, uint16_t volume) {
  ChannelState c{};
  c.sampleStart = start;
  c.sampleEnd = end;
  c.loopStart = loopStart;
  c.sampleNum = c.prevSampleNum = sampleNum;
  c.volume = c.lastVolume = volume;
  c.freqControl = 194;
  return c;
}

// The set-up pass's volume step, as the card sees it: a level written
// directly, or a ramp between two levels (low, high) upwards or downwards.
void SetLevel(CardSequence& s, uint16_t level) { s.Reg8(gf1::kVolumeControl, 3).Reg16(gf1::kVolume, level); }
// The start register takes the lower level and the end register the higher one, here and in
// RampDown alike; control 0x00 sends the volume up.
void RampUp(CardSequence& s, uint16_t from, uint16_t to) {
  s.Reg8(gf1::kVolumeControl, 3).Reg16(gf1::kRampStart, from).Reg16(gf1::kRampEnd, to).Reg8(gf1::kVolumeControl, 0x00);
}
// Takes its levels in playing order but writes them swapped, with 0x40 for the direction: from
// 0xD0C0 to 0xC7E0 gives start 0xC7E0 and end 0xD0C0.
void RampDown(CardSequence& s, uint16_t from, uint16_t to) {
  s.Reg8(gf1::kVolumeControl, 3).Reg16(gf1::kRampStart, to).Reg16(gf1::kRampEnd, from).Reg8(gf1::kVolumeControl, 0x40);
}

TEST(VoiceUpdate, NoteStartsSameSampleNotesAndOffsetJumps) {
  Rig rig;
  std::vector<player_test::PortAccess> rampDownLog;
  rig.Run([&] {
    module.channelCount = 4;
    module.masterVolume = 64;
    // 0: a note with a new looping sample; 1: nothing new, a quieter volume;
    // 2: a note on the same sample from an offset; 3: an offset jump alone.
    channels[0] = Voice(0x1000, 800, 200, 2, 40);
    // Differs from sample 2, so the set-up pass must write this voice's end and loop points too;
    // channel 2 stays on its sample and keeps its own.
    channels[0].prevSampleNum = 1;
    channels[0].trigger = kTriggerNote;
    channels[0].voiceMode = gf1::kLoop;
    channels[1] = Voice(0x3000, 100, 0, 3, 30);
    channels[1].volume = 20;
    channels[2] = Voice(0x5000, 900, 0, 4, 63);
    channels[2].trigger = kTriggerNote;
    channels[2].startOffset = 0x200;
    channels[3] = Voice(0x7000, 0x600, 0, 5, 50);
    channels[3].startOffset = 0x300;
    channels[3].freqControl = 300;
    RampDownPass();
    // A restarting channel is brought to silence and records it as 0, which is where the set-up
    // pass then ramps up from. Channel 1 only gets quieter, so it keeps 30 as the start of its own
    // ramp.
    EXPECT_EQ(channels[0].lastVolume, 0);
    EXPECT_EQ(channels[1].lastVolume, 30);
    EXPECT_EQ(channels[2].lastVolume, 0);
    EXPECT_EQ(channels[3].lastVolume, 0);
    // Swapping with an empty vector takes out the first pass's accesses and leaves the card's log
    // empty, so that each pass is compared by itself.
    rampDownLog.swap(rig.Card().log);
    SetUpPass();
  });
  CardSequence rampDown;
  RampDown(rampDown.Select(0), 0xD550, 0x4E20);  // volume 40
  rampDown.Select(1);
  RampDown(rampDown.Select(2), 0xDF80, 0x4E20);  // 63
  RampDown(rampDown.Select(3), 0xD9D0, 0x4E20);  // 50
  EXPECT_TRUE(SameAccesses(rampDown.Accesses(), rampDownLog));

  CardSequence s;
  // The voice is stopped before its position moves, and 3 is written again after the new end and
  // loop; its playing mode follows only in the second walk.
  s.Select(0).Reg8(gf1::kVoiceControl, 3).Settle().Location(gf1::kCurrentHigh, 0x1000).Settle();
  s.Location(gf1::kEndHigh, 0x1000 + 800).Location(gf1::kStartHigh, 0x1000 + 200).Reg8(gf1::kVoiceControl, 3);
  RampUp(s, 0x4E20, 0xD550);  // from the silence of the ramp-down pass
  s.Reg16(gf1::kFrequency, 194);
  s.Select(1);
  RampDown(s, 0xD0C0, 0xC7E0);  // volume 30 to 20
  s.Reg16(gf1::kFrequency, 194);
  s.Select(2).Reg8(gf1::kVoiceControl, 3).Settle().Location(gf1::kCurrentHigh, 0x5200).Settle();  // same sample: end
                                                                                                  // and loop kept
  RampUp(s, 0x4E20, 0xDF80);
  s.Reg16(gf1::kFrequency, 194);
  s.Select(3).Location(gf1::kCurrentHigh, 0x7300).Settle();  // moved, neither stopped nor started
  RampUp(s, 0x4E20, 0xD9D0);
  s.Reg16(gf1::kFrequency, 300);
  // Second walk: just the two voices with a note get a control byte, 8 for the looping one and 0
  // for the other, once all four channels have their registers set.
  s.Select(0).Reg8(gf1::kVoiceControl, 8).Settle();
  s.Select(1);
  s.Select(2).Reg8(gf1::kVoiceControl, 0).Settle();
  s.Select(3);
  EXPECT_TRUE(SameAccesses(s.Accesses(), rig.Card().log));
  // The set-up pass uses up both fields; if either stayed, IsRestarting could hold again and the
  // next pass would restart the voice.
  for (const ChannelState& c : channels) {
    EXPECT_EQ(c.trigger, kTriggerNone);
    EXPECT_EQ(c.startOffset, 0);
  }
}

// A swap adds the distance played into the old sample to the new sample's start: 0x2123 in a
// sample at 0x2000 is 0x123 in, hence 0x9123. Past the end, the distance is held to 0x800 - 1 =
// 0x7FF; an empty sample must give 0, where end - 1 would wrap.
TEST(VoiceUpdate, SampleSwapCarriesThePositionIntoTheNewSample) {
  struct Case {
    const char* what;
    uint16_t prevSampleNum;
    uint32_t playingAt;  // the card's current location
    uint16_t sampleEnd, startOffset;
    uint16_t expectedOffset;
  };
  for (const Case& c : {
           Case{"same distance into the new sample", 1, 0x2000 + 0x123, 0x800, 0, 0x123},
           Case{"clamped inside the new sample", 1, 0x2000 + 0x900, 0x800, 0, 0x7FF},
           Case{"an offset on the row wins", 1, 0x2000 + 0x123, 0x800, 0x400, 0x400},
           Case{"no previous sample starts from the beginning", 0, 0x2000 + 0x123, 0x800, 0, 0},
           Case{"an empty new sample stays at its start", 1, 0x2000 + 0x123, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.Card().locationHigh = uint16_t(c.playingAt >> 7);
    // The low word holds the address's low seven bits above nine bits of fraction: 0x2123 becomes
    // high 0x42 and low 0x4600 + 0x1FF. The fraction must be dropped, as rounding up would give
    // 0x124.
    rig.Card().locationLow = uint16_t((c.playingAt & 0x7F) << 9 | 0x1FF);  // with a fraction
    rig.Run([&] {
      module.channelCount = 4;
      module.masterVolume = 64;
      // Sample numbers count from 1, so entry 0 belongs to sample 1, the old one; number 0 stands
      // for no sample and has no entry.
      sampleTable.dramStart[0] = 0x2000;
      for (uint16_t ch = 0; ch < 4; ++ch) channels[ch] = Voice(0x100 * ch, 10, 0, 9, 0);
      channels[1] = Voice(0x9000, c.sampleEnd, 0x10, 2, 33);
      channels[1].prevSampleNum = c.prevSampleNum;
      channels[1].trigger = kTriggerSwap;
      channels[1].voiceMode = gf1::kLoop;
      channels[1].startOffset = c.startOffset;
      channels[1].lastVolume = 0;  // as the ramp-down pass left it
      EXPECT_TRUE(IsRestarting(channels[1]));
      SetUpPass();
    });
    CardSequence s;
    s.Select(0);
    SetLevel(s, 0x4E20);
    s.Reg16(gf1::kFrequency, 194);
    // The location is read in all five cases, even where an offset or the lack of an old sample
    // makes it irrelevant.
    s.Select(1).Read16(gf1::kCurrentHigh).Read16(gf1::kCurrentLow);
    s.Location(gf1::kCurrentHigh, 0x9000 + c.expectedOffset).Settle();
    // Unlike a note, a swap does not stop the voice: the loop mode goes in at once, and the second
    // walk has nothing left to write.
    s.Location(gf1::kEndHigh, 0x9000 + c.sampleEnd)
        .Location(gf1::kStartHigh, 0x9010)
        .Reg8(gf1::kVoiceControl, 8)
        .Settle();
    RampUp(s, 0x4E20, 0xD230);  // volume 33
    s.Reg16(gf1::kFrequency, 194);
    for (uint8_t ch : {2, 3}) {
      s.Select(ch);
      SetLevel(s, 0x4E20);
      s.Reg16(gf1::kFrequency, 194);
    }
    for (uint8_t ch : {0, 1, 2, 3}) s.Select(ch);
    EXPECT_TRUE(SameAccesses(s.Accesses(), rig.Card().log));
  }
}

TEST(VoiceUpdate, SampleNumberAloneNamingTheSameSampleOnlySetsTheVolume) {
  Rig rig;
  rig.Run([&] {
    module.channelCount = 4;
    module.masterVolume = 32;
    for (uint16_t ch = 0; ch < 4; ++ch) channels[ch] = Voice(0, 10, 0, 1, 0);
    channels[0] = Voice(0x100, 500, 0, 1, 10);
    channels[0].volume = 63;
    channels[0].trigger = kTriggerSwap;
    EXPECT_FALSE(IsRestarting(channels[0]));
    RampDownPass();
    SetUpPass();
  });
  CardSequence s;
  // The log is not emptied between the passes here, so it opens with the ramp-down pass, which
  // selects each channel and writes nothing more.
  for (uint8_t ch : {0, 1, 2, 3}) s.Select(ch);
  s.Select(0);
  // The level is volume times master volume over 64: 10 x 32 / 64 = 5, and 63 x 32 / 64 = 31.5
  // goes up to 32.
  RampUp(s, 0xB010, 0xD1A0);  // 10 and 63 at master volume 32: levels 5 and 32
  s.Reg16(gf1::kFrequency, 194);
  for (uint8_t ch : {1, 2, 3}) {
    s.Select(ch);
    SetLevel(s, 0x4E20);
    s.Reg16(gf1::kFrequency, 194);
  }
  for (uint8_t ch : {0, 1, 2, 3}) s.Select(ch);
  EXPECT_TRUE(SameAccesses(s.Accesses(), rig.Card().log));
}

// The high byte decides, not the size of the step: 0xDB20 to 0xDBF0 is 0xD0 apart and is set,
// while 0xD0C0 to 0xD150 is only 0x90 apart and ramps.
TEST(VoiceUpdate, LevelsWithOneHighByteAreSetOthersRamp) {
  enum Kind { kSet, kUp, kDown };
  struct Case {
    uint16_t master, lastVolume, volume;
    Kind kind;
    uint16_t from, to;
  };
  for (const Case& c : {
           Case{64, 29, 30, kSet, 0xD040, 0xD0C0},  // two levels, one high byte
           Case{64, 30, 29, kSet, 0xD0C0, 0xD040},
           Case{64, 53, 55, kSet, 0xDB20, 0xDBF0},
           Case{64, 31, 32, kSet, 0xD150, 0xD1A0},
           Case{64, 40, 40, kSet, 0xD550, 0xD550},
           Case{32, 58, 59, kSet, 0xD040, 0xD0C0},  // levels 29 and 30 at master volume 32
           Case{64, 30, 31, kUp, 0xD0C0, 0xD150},   // next high byte
           Case{64, 31, 30, kDown, 0xD150, 0xD0C0},
           Case{48, 0, 1, kUp, 0x4E20, 0x98D0},
           Case{64, 63, 0, kDown, 0xDF80, 0x4E20},
       }) {
    SCOPED_TRACE(testing::Message() << c.lastVolume << " to " << c.volume << " at " << c.master);
    Rig rig;
    rig.Run([&] {
      module.channelCount = 4;
      module.masterVolume = c.master;
      for (uint16_t ch = 0; ch < 4; ++ch) channels[ch] = Voice(0, 10, 0, 1, 0);
      channels[2].lastVolume = c.lastVolume;
      channels[2].volume = c.volume;
      SetUpPass();
    });
    CardSequence s;
    for (uint8_t ch : {0, 1, 2, 3}) {
      s.Select(ch);
      if (ch != 2)
        SetLevel(s, 0x4E20);
      else if (c.kind == kSet)
        SetLevel(s, c.to);
      else if (c.kind == kUp)
        RampUp(s, c.from, c.to);
      else
        RampDown(s, c.from, c.to);
      s.Reg16(gf1::kFrequency, 194);
    }
    for (uint8_t ch : {0, 1, 2, 3}) s.Select(ch);
    EXPECT_TRUE(SameAccesses(s.Accesses(), rig.Card().log));
  }
}

TEST(VoiceUpdate, RestartingRules) {
  struct Case { uint16_t trigger, sampleNum, prevSampleNum, startOffset; bool restarting; };
  // Trigger 2 restarts even on the same sample, trigger 1 only if the sample differs, and trigger
  // 0 only with an offset; a differing sample number without a trigger is not enough.
  for (Case c : {Case{2, 1, 1, 0, true}, {1, 2, 1, 0, true}, {1, 1, 1, 0, false}, {0, 1, 1, 5, true},
                 {0, 1, 2, 0, false}}) {
    ChannelState ch{};
    ch.trigger = c.trigger;
    ch.sampleNum = c.sampleNum;
    ch.prevSampleNum = c.prevSampleNum;
    ch.startOffset = c.startOffset;
    EXPECT_EQ(IsRestarting(ch), c.restarting) << c.trigger << " " << c.sampleNum << " " << c.prevSampleNum;
  }
}

}  // namespace
