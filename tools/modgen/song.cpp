#include "tools/modgen/song.h"

#include <array>

namespace modgen {
namespace {

enum Channel { kDrums, kHats, kBassLine, kPads, kMelody, kColour };

struct Harmony {
  int padRoot;
  int bassRoot;
  int pluckRoot;
  Chord chord;
};

// MIDI pitches of each chord's roots in the three registers.
constexpr Harmony kAm{57, 33, 69, Chord::kMinor};
constexpr Harmony kF{53, 29, 65, Chord::kMajor};
constexpr Harmony kC{60, 36, 72, Chord::kMajor};
constexpr Harmony kG{55, 31, 67, Chord::kMajor};
constexpr Harmony kE{52, 28, 64, Chord::kMajor};
constexpr Harmony kEm{52, 28, 64, Chord::kMinor};
constexpr Harmony kDm{62, 38, 74, Chord::kMinor};

using Bars = std::array<Harmony, 4>;

const std::map<char, Score::Stroke> kDrumKit = {
    {'K', {kKick, {}}},
    {'k', {kKick, fx::SetVolume(36)}},
    {'S', {kSnare, {}}},
    {'g', {kSnare, fx::SampleOffset(8)}},  // a ghost note: the snare's soft tail
    {'f', {kSnare, fx::NoteDelay(3)}},     // half a row late, a flam
    {'R', {kSnare, fx::Retrigger(3)}},     // two strokes a row
    {'Q', {kSnare, fx::Retrigger(2)}},     // three strokes a row
};

const std::map<char, Score::Stroke> kCymbals = {
    {'x', {kClosedHat, {}}},
    {'X', {kClosedHat, fx::SetVolume(40)}},
    {'s', {kClosedHat, fx::SetVolume(14)}},
    {'o', {kOpenHat, {}}},
    {'c', {kOpenHat, fx::NoteCut(2)}},  // choked open hat
};

void Pads(Score& s, const Bars& bars, Effect first = {}) {
  for (int bar = 0; bar < 4; ++bar)
    s.PadChord(bar * 16, kPads, bars[bar].padRoot, bars[bar].chord, bar == 0 ? first : Effect{});
}

void Bass(Score& s, const Bars& bars, const std::array<const char*, 4>& rhythms) {
  for (int bar = 0; bar < 4; ++bar)
    if (rhythms[bar]) s.BassBar(bar * 16, kBassLine, kBass, bars[bar].bassRoot, rhythms[bar]);
}

void Plucks(Score& s, const Bars& bars, int firstBar, int lastBar, const char* rhythm) {
  for (int bar = firstBar; bar <= lastBar; ++bar)
    s.ArpeggioBar(bar * 16, kColour, kPluck, bars[bar].pluckRoot, bars[bar].chord, rhythm);
}

// The lead's echo, well below the lead itself.
const int kEchoVolume = DefaultVolume(kLead) / 3;

constexpr const char* kGroove = "R..RO.R.R..RO.R.";
constexpr const char* kEights = "R.R.O.R.R.R.O.R.";

// Intro, part 1: the pads swell up from silence, plucked arpeggios join in
// the second bar, soft hats and kicks in the last two.
void IntroRise(Score& s) {
  const Bars bars{kAm, kF, kC, kG};
  s.Put(0, kDrums, fx::Speed(6));
  s.Put(0, kHats, fx::Tempo(130));
  Pads(s, bars, fx::SetVolume(0));
  s.VolumeRamp(1, 31, kPads, 0, DefaultVolume(kPadMinor));
  Plucks(s, bars, 1, 3, "x.x.x.x.x.x.x.x.");
  s.Grid(32, kHats, "s.s.s.s.s.s.s.s. s.s.s.s.s.s.ssss", kCymbals);
  s.Grid(48, kDrums, "k...k...k...k...", kDrumKit);
}

// Intro, part 2: four to the floor and the bass; a snare roll and a bass
// dive lead into the verse.
void IntroDrive(Score& s) {
  const Bars bars{kAm, kF, kC, kG};
  Pads(s, bars);
  Bass(s, bars, {kEights, kEights, kEights, "R.R.O.R.O......."});
  for (int row = 57; row < 64; ++row) s.Put(row, kBassLine, fx::SlideDown(3));
  Plucks(s, bars, 0, 3, "x.x.x.x.x.x.x.x.");
  s.Grid(0, kDrums,
         "K...K...K...K... K...K...K...K... K...K...K...K... K...K...S.S.RRQQ", kDrumKit);
  s.Grid(0, kHats,
         "x.o.x.o.x.o.x.o. x.o.x.c.x.o.x.o. x.o.x.o.x.o.x.o. x.o.x.c.xxxxxxxx", kCymbals);
}

const char* const kVerseGroove = "K...S..gK.K.S..g";

// Verse, first half: the lead enters over a crash, echoed by the plucks'
// channel a dotted eighth later.
void VerseCall(Score& s) {
  const Bars bars{kAm, kF, kC, kG};
  Pads(s, bars);
  Bass(s, bars, {kGroove, kGroove, kGroove, kGroove});
  s.Hit(0, kColour, kCrash);
  const auto melody = s.Melody(0, kMelody, kLead,
                               "E5:6 D5:2 C5:4 B4:2 C5:2  A4:8~ G4:2 A4:2 C5:4 "
                               "E5:6 D5:2 C5:4 D5:2 E5:2  D5:12~ -:4");
  s.Echo(melody, 3, kColour, kLead, kEchoVolume, 16);
  s.Grid(0, kDrums,
         "K...S..gK.K.S..g K...S..gK.K.S... K...S..gK.K.S..g K...S..gK.f.S.SS", kDrumKit);
  s.Grid(0, kHats,
         "....x.X.x.X.x.X. x.X.x.X.x.X.x.X. x.X.x.X.x.X.x.X. x.X.x.X.x.X.c.o.", kCymbals);
}

// Verse, second half: the answer, turning to E major to open the bridge.
void VerseAnswer(Score& s) {
  const Bars bars{kAm, kF, kC, kE};
  Pads(s, bars);
  Bass(s, bars, {kGroove, kGroove, kGroove, kGroove});
  const auto melody = s.Melody(0, kMelody, kLead,
                               "E5:6 D5:2 C5:4 B4:2 C5:2  A4:6 C5:2 F5:8~ "
                               "E5:6 D5:2 C5:4 G4:4  G#4:8~ B4:4 D5:2 E5:2");
  s.Echo(melody, 3, kColour, kLead, kEchoVolume);
  s.Grid(0, kDrums,
         "K...S..gK.K.S..g K...S..gK.K.S... K...S..gK.K.S..g K.K.S.K.S.f.RRQQ", kDrumKit);
  s.Grid(0, kHats,
         "x.X.x.X.x.X.x.X. x.X.x.X.x.X.x.X. x.X.x.X.x.X.x.X. x.X.x.X.o...o...", kCymbals);
}

// Bridge: half-time drums and a gliding lead over F G Em Am.
void BridgeGlide(Score& s) {
  const Bars bars{kF, kG, kEm, kAm};
  Pads(s, bars);
  Bass(s, bars, {"R.....R.O.....R.", "R.....R.O.....R.", "R.....R.O.....R.", "R.....R.O...O.R."});
  s.Hit(0, kColour, kCrash);
  Plucks(s, bars, 1, 3, "x...x...x...x.x.");
  s.Melody(0, kMelody, kLead,
           "C5:4 A4:4 F5:8/~  E5:4/ D5:4 B4:8~  G4:4 B4:4 E5:8/~  A5:8/~ G5:4 E5:4");
  s.Grid(0, kDrums,
         "K.......S....... K.....K.S....... K.......S....... K.....K.S...g.g.", kDrumKit);
  s.Grid(0, kHats,
         "x...o...x...o... x...o...x...o... x...o...x...o... x...o...x.x.o.o.", kCymbals);
}

// Build: the bass pulses, the hats double, and in the last bar a rising
// noise sweep and a snare roll wind up to the chorus.
void BridgeBuild(Score& s) {
  const Bars bars{kDm, kEm, kF, kG};
  Pads(s, bars);
  Bass(s, bars, {kEights, kEights, "R.R.R.R.R.R.R.R.", "R.R.R.R.RRRRRRRR"});
  Plucks(s, bars, 0, 2, "x.x.x.x.x.x.x.x.");
  s.Melody(0, kMelody, kLead, "D5:4 F5:4 A5:8~  G5:4 E5:4 B4:8~  A4:4 C5:4 F5:4 A5:4  G5:8~ -:8");
  s.NoteIndex(48, kColour, kNoise, 0, fx::SetVolume(8));
  for (int row = 49; row < 64; ++row)
    s.Put(row, kColour, (row - 48) % 2 ? fx::VolumeSlide(1, 0) : fx::SlideUp(16));
  s.Grid(0, kDrums,
         "K.......S....... K.....K.S....... K...S...K...S... K.S.K.S.S.S.RRQQ", kDrumKit);
  s.Grid(0, kHats,
         "x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x. xxxxxxxxxxxxxxxx", kCymbals);
}

// Chorus: the full band and the main theme, a crash on the downbeat.
void Chorus(Score& s) {
  const Bars bars{kAm, kF, kC, kG};
  Pads(s, bars);
  const char* const groove = "R..RO.R.R..RO.RO";
  Bass(s, bars, {groove, groove, groove, groove});
  s.Hit(0, kColour, kCrash);
  Plucks(s, bars, 1, 3, "x.x.x.x.x.x.x.x.");
  s.Melody(0, kMelody, kLead,
           "C5:2 E5:2 A5:6 G5:2 E5:4  F5:6 E5:2 C5:4 A4:4 "
           "G5:6 E5:2! C5:2 D5:2 E5:4  D5:8~ B4:4 G4:2 B4:2");
  s.Grid(0, kDrums,
         "K...S..gK.K.S..g K...S..gK.K.S..g K...S..gK.K.S..g K...S..gK.K.S.SS", kDrumKit);
  s.Grid(0, kHats,
         "x.o.x.o.x.o.x.o. x.o.x.c.x.o.x.o. x.o.x.o.x.o.x.o. x.o.x.c.x.o.xxxx", kCymbals);
}

// Close: F G Am, then a last A minor that slows down and fades out; its row
// 63 is the show's last moment.
void Close(Score& s) {
  const Bars bars{kF, kG, kAm, kAm};
  Pads(s, bars);
  s.VolumeRamp(49, 63, kPads, DefaultVolume(kPadMinor), 0);
  Bass(s, bars, {kGroove, kGroove, "R.......R.......", "R..............."});
  s.VolumeRamp(52, 63, kBassLine, DefaultVolume(kBass), 0);
  const auto melody = s.Melody(0, kMelody, kLead,
                               "A4:4 C5:4 F5:8~  E5:4 D5:4 B4:8~  C5:8~ B4:4 G4:4  A4:16");
  for (int row = 50; row < 57; ++row) s.Put(row, kMelody, fx::Vibrato(5, 2));
  s.VolumeRamp(57, 63, kMelody, DefaultVolume(kLead), 0);
  s.Echo(melody, 3, kColour, kLead, kEchoVolume, 0, 47);
  s.Hit(48, kColour, kCrash);
  s.Grid(0, kDrums, "K...S...K.K.S... K...S...K.K.S.f. K...S...K...S... K...............", kDrumKit);
  s.Grid(0, kHats, "x.o.x.o.x.o.x.o. x.o.x.o.x.o.x.o. x.x.x.x.x.x.x.x.", kCymbals);
  // A ritardando over the last bar.
  s.Put(50, kHats, fx::Speed(7));
  s.Put(54, kHats, fx::Speed(8));
  s.Put(58, kHats, fx::Speed(10));
  s.Put(61, kHats, fx::Speed(12));
}

}  // namespace

Module ComposeSong(NoteUsage& usage) {
  Module module;
  module.title = "brontile";
  void (*const sections[])(Score&) = {IntroRise, IntroDrive, VerseCall, VerseAnswer,
                                      BridgeGlide, BridgeBuild, Chorus, Close};
  for (auto section : sections) {
    module.patterns.emplace_back();
    Score score(module.patterns.back(), usage);
    section(score);
    module.orders.push_back(uint8_t(module.orders.size()));
  }
  module.restart = 0;
  return module;
}

}  // namespace modgen
