#include "tools/modgen/song.h"

#include <vector>

#include "tools/modgen/instruments.h"

namespace modgen {
namespace {

enum Channel { kDrums, kHats, kBassLine, kPads, kMelody, kColour };

// 55 ticks a second, 6 a row: 137.5 beats a minute, a bar of 1,745 ms.
// A tempo a beat or two either side (54 and 56 ticks a second) stretches or
// squeezes a row by 2 ms, which no listener hears; the black holds' bars
// run at 51 ticks a second, 1,882 ms, where nothing but a ringing chord
// would tell.
constexpr int kTempo = 138, kSlower = 137, kFaster = 140, kHoldTempo = 128;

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

// A chord progression, one chord every `rows` rows from row `first`.
struct Changes {
  std::vector<Harmony> chords;
  int rows = 16;
  int first = 0;
  int Row(size_t chord) const { return first + int(chord) * rows; }
};

const std::map<char, Score::Stroke> kDrumKit = {
    {'K', {kKick, {}}},
    {'k', {kKick, fx::SetVolume(40)}},
    {'S', {kSnare, {}}},
    {'s', {kSnare, fx::SetVolume(34)}},
    {'g', {kSnare, fx::SampleOffset(8)}},  // a ghost note: the snare's soft tail
    {'f', {kSnare, fx::NoteDelay(3)}},     // half a row late, a flam
    {'R', {kSnare, fx::Retrigger(3)}},     // two strokes a row
    {'Q', {kSnare, fx::Retrigger(2)}},     // three strokes a row
};

// A choked open hat ('c') is cut on the row's last tick and always followed
// by another hat on the next row, whose start ramps away the level the cut
// leaves: the cut never leaves a level hanging.
const std::map<char, Score::Stroke> kCymbals = {
    {'x', {kClosedHat, {}}},
    {'X', {kClosedHat, fx::SetVolume(56)}},
    {'s', {kClosedHat, fx::SetVolume(24)}},
    {'o', {kOpenHat, {}}},
    {'O', {kOpenHat, fx::SetVolume(60)}},
    {'c', {kOpenHat, fx::NoteCut(5)}},
};

// The pads at the sample's own volume, or every chord at `volume`.
void Pads(Score& s, const Changes& changes, int volume = -1) {
  for (size_t i = 0; i < changes.chords.size(); ++i)
    s.PadChord(changes.Row(i), kPads, changes.chords[i].padRoot, changes.chords[i].chord,
               volume >= 0 ? fx::SetVolume(volume) : Effect{});
}

// Bass over a change every half bar: one 8-row rhythm per chord.
void BassHalves(Score& s, const Changes& changes, const std::vector<const char*>& rhythms, int volume = -1) {
  for (size_t i = 0; i < rhythms.size(); ++i)
    s.BassBar(changes.first + int(i) * 8, kBassLine, kBass, kBassHigh, changes.chords[i].bassRoot,
              std::string(rhythms[i]) + "........", volume);
}

// Arpeggio strokes over a change every half bar, from chord `first` on.
void PluckHalves(Score& s, const Changes& changes, size_t first, const char* rhythm) {
  for (size_t i = first; i < changes.chords.size(); ++i)
    s.ArpeggioBar(changes.first + int(i) * 8, kColour, kPluck, changes.chords[i].pluckRoot, changes.chords[i].chord,
                  std::string(rhythm) + "........");
}

// A chord struck on `row` past the pads' swell, so that it sounds at once
// and only dies away: the black holds hear no swell.
void StruckChord(Score& s, int row, const Harmony& h, int volume) {
  s.PadChord(row, kPads, h.padRoot, h.chord, fx::SampleOffset(PadSwellPages()));
  s.Put(row + 1, kPads, fx::SetVolume(volume));
}

// The row an order the show waits for begins with: a tick or two, silent,
// before the downbeat on its row 1, taken from the last row of the order
// before (`lastRow` of `before`, at speed 6 - ticks).
void Pickup(Score& s, int ticks) {
  s.Control(0, fx::Speed(ticks));
  s.Control(1, fx::Speed(6));
}
void GiveUpForPickup(Score& s, int lastRow, int ticks) { s.Control(lastRow, fx::Speed(6 - ticks)); }

// The verse holds back, so that the bridge lifts, and the intro holds back
// more.
constexpr int kVerseLead = 50, kVerseBass = 50;
constexpr int kIntroBass = 34, kIntroPads = 20;

constexpr const char* kEights = "R.R.O.R.";

// The song's hook: two bars over Am F C G, a chord every half bar. The verse
// states it, the chorus plays it at full strength.
constexpr const char* kHook = "A4:2 C5:2 E5:4  E5:2 D5:2 C5:4  C5:2 D5:2 E5:2 G5:2  D5:6 B4:2";

// Order 0. Bar 0: Am struck with a crash as the screen turns black, and left
// to ring while the screen stays black. Bar 1, as the first picture fades
// in: F and G, the arpeggios and a soft kick.
void IntroHold(Score& s) {
  s.Hit(0, kColour, kCrash);
  s.Hit(0, kDrums, kKick);
  s.BassBar(0, kBassLine, kBass, kBassHigh, kAm.bassRoot, "R...............", kIntroBass);
  s.Decay(1, 15, kBassLine, kIntroBass);
  StruckChord(s, 0, kAm, kIntroPads);

  const Changes rise{{kF, kG}, 8, 16};
  Pads(s, rise, kIntroPads);
  PluckHalves(s, rise, 0, "x.x.x.x.");
  BassHalves(s, rise, {"R.......", "R......."}, kIntroBass);
  s.Grid(16, kDrums, "k.......k...k.k.", kDrumKit);
  s.Grid(16, kHats, "s.s.s.s.s.s.ssss", kCymbals);
  s.Control(0, fx::Speed(6));
  s.Control(0, fx::Tempo(kHoldTempo));
  // 95 ticks: the first fade begins 132 retraces after the screen turned black.
  s.Control(14, fx::Speed(5));
  s.Control(15, fx::Speed(6));
  // A few rows a beat a minute slower, so that the bar lasts as long as
  // the fade's 123 retraces of motion.
  s.Control(16, fx::Tempo(kSlower));
  s.Control(20, fx::Tempo(kTempo));
  s.Break(31, 0);
}

// Order 1, bars 2 and 3, over the landscape: four to the floor and the bass;
// a snare roll and a bass dive lead into the verse and the first zoom.
void IntroDrive(Score& s) {
  const Changes changes{{kC, kG, kF, kE}, 8};
  Pads(s, changes, kIntroPads);
  BassHalves(s, changes, {kEights, kEights, kEights, "R.R.O..."}, kIntroBass);
  for (int row = 29; row < 32; ++row) s.Put(row, kBassLine, fx::SlideDown(3));
  PluckHalves(s, changes, 0, "x.x.x.x.");
  s.Grid(0, kDrums, "k...k...k...k... k...k...s.s.RRQQ", kDrumKit);
  s.Grid(0, kHats, "s.x.s.x.s.x.s.x. s.x.s.x.s.cxxxxx", kCymbals);
  GiveUpForPickup(s, 31, 2);
  s.Break(31, 0);
}

// Order 2, bars 4 and 5, the first zoom and the spheres: the hook enters
// over a crash with the drums, the bass and its echo.
void VerseCall(Score& s) {
  const Changes hook{{kAm, kF, kC, kG}, 8, 1};
  BassHalves(s, hook, {"R..RO.R.", "R..RO.R.", "R..RO.R.", "R..RO.RO"}, kVerseBass);
  s.Put(1, kPads, fx::SetVolume(0));  // the intro's last chord would ring on
  s.Hit(1, kColour, kCrash);
  const auto melody = s.Melody(1, kMelody, kLead, kHook, kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3, 2);
  s.Grid(1, kDrums, "K...s...k.K.s... K...s...k.f.s.ss", kDrumKit);
  s.Grid(1, kHats, "x.s.x.s.x.s.x.s. x.s.x.s.x.s.x.o.", kCymbals);
  Pickup(s, 2);
  s.Break(32, 0);
}

// Order 3, bar 6: the answer, which turns to E and gives up a tick of its
// last row to the next order's pickup.
void VerseAnswer(Score& s) {
  const Changes changes{{kDm, kE}, 8};
  BassHalves(s, changes, {"R..RO.R.", "R.R.O.O."}, kVerseBass);
  const auto melody = s.Melody(0, kMelody, kLead, "F5:4 E5:2 D5:2  B4:4 G#4:4", kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3);
  s.Grid(0, kDrums, "K...s.k.K.s.s.RQ", kDrumKit);
  s.Grid(0, kHats, "x.s.x.s.x.s.x...", kCymbals);
  GiveUpForPickup(s, 15, 1);
  s.Break(15, 0);
}

// Order 4. Bar 7: E struck as the screen turns black between the scenes,
// the drums stopped, the chord left to ring. Bar 8, as the second picture
// fades in: the bridge, louder than the verse, a gliding lead over F and G.
void BridgeHoldAndGlide(Score& s) {
  s.Hit(1, kColour, kCrash);
  s.Hit(1, kDrums, kKick);
  s.BassBar(1, kBassLine, kBass, kBassHigh, kE.bassRoot, "R...............", kVerseBass);
  s.Decay(2, 16, kBassLine, kVerseBass);
  StruckChord(s, 1, kE, 40);
  s.Melody(1, kMelody, kLead, "G#4:16", 36);
  s.Decay(2, 16, kMelody, 36);

  const Changes glide{{kF, kG}, 8, 17};
  Pads(s, glide, 24);
  BassHalves(s, glide, {"R..RO.R.", "R..RO.RO"});
  s.Hit(17, kColour, kCrash);
  PluckHalves(s, glide, 1, "x.x.x.x.");
  s.Melody(17, kMelody, kLead, "C5:4 A4:2 F5:2/  E5:2/ D5:2 B4:4~");
  s.Grid(17, kDrums, "K...S..gK.K.S...", kDrumKit);
  s.Grid(17, kHats, "X.o.X.o.X.cXx.o.", kCymbals);
  Pickup(s, 1);
  s.Control(1, fx::Tempo(kHoldTempo));
  // As in the first scene: the fade's bar a little slower at its start.
  s.Control(17, fx::Tempo(kSlower));
  s.Control(21, fx::Tempo(kTempo));
  s.Break(32, 0);
}

// Order 5, bars 9 and 10, over the fractal: the build. The hats double, a
// rising noise sweep and a snare roll wind up to the chorus and the second
// zoom.
void Build(Score& s) {
  const Changes changes{{kEm, kAm, kF, kG}, 8};
  Pads(s, changes, 28);
  BassHalves(s, changes, {"R.R.O.R.", "R.R.O.R.", "R.R.R.R.", "RRRRRR-."});
  s.Melody(0, kMelody, kLead, "B4:2 E5:2 G5:4~  A5:2 G5:2 E5:4~  F5:2 E5:2 C5:4  D5:6~ -:2");
  s.NoteIndex(16, kColour, kNoise, 0, fx::SetVolume(10));
  for (int row = 17; row < 30; ++row)
    s.Put(row, kColour, (row - 16) % 2 ? fx::VolumeSlide(1, 0) : fx::SlideUp(16));
  // The last two rows hold their breath before the chorus comes down.
  s.Put(30, kColour, fx::SetVolume(0));
  s.Put(30, kPads, fx::SetVolume(0));
  s.Grid(0, kDrums, "K...S..gK.K.S..g K.S.K.S.S.S.RQ..", kDrumKit);
  s.Grid(0, kHats, "x.x.x.x.x.x.x.x. xxxxxxxxxxxxxx..", kCymbals);
  // Three rows a little faster bring the chorus's downbeat a few
  // milliseconds forward against the retraces, to the middle of where the
  // zoom can begin.
  s.Control(8, fx::Tempo(kFaster));
  s.Control(11, fx::Tempo(kTempo));
  GiveUpForPickup(s, 31, 2);
  s.Break(31, 0);
}

// The chorus's two bars of drums, hats and bass under a chord every half bar.
void ChorusBand(Score& s, const Changes& changes) {
  Pads(s, changes, 16);
  BassHalves(s, changes, {"R..RO.R.", "R..RO.RO", "R..RO.R.", "R..RO.RO"});
  // A crash on each downbeat, the plucks on the half bars between.
  for (size_t chord = 0; chord < changes.chords.size(); ++chord) {
    if (chord % 2 == 0)
      s.Hit(changes.Row(chord), kColour, kCrash);
    else
      s.ArpeggioBar(changes.Row(chord), kColour, kPluck, changes.chords[chord].pluckRoot, changes.chords[chord].chord,
                    "x...x...........");
  }
  s.Grid(changes.first, kDrums, "K...S..gK.K.S..g K...S..gK.K.SSQQ", kDrumKit);
  s.Grid(changes.first, kHats, "X.O.X.O.X.cXX.O. X.O.X.cXX.O.XXXX", kCymbals);
}

// Order 6, bars 11 and 12, the second zoom and the logo landing: the hook at
// full strength. The order goes on at order 7's row 32.
void Chorus(Score& s) {
  ChorusBand(s, Changes{{kAm, kF, kC, kG}, 8, 1});
  s.Melody(1, kMelody, kLead, kHook);
  Pickup(s, 2);
  s.Break(32, 32);
}

// Order 7 from row 32. Bar 13: a cadence to E. Bar 14: the last chord,
// struck with a crash on row 48, dies away to silence by row 63, the
// show's last moment, while the rows slow down.
void CadenceAndEnd(Score& s) {
  const Changes cadence{{kDm, kE}, 8, 32};
  Pads(s, cadence, 40);
  BassHalves(s, cadence, {"R..RO.R.", "R.R.O.OO"});
  PluckHalves(s, cadence, 0, "x.x.x.x.");
  s.Melody(32, kMelody, kLead, "F5:4 E5:2 D5:2  B4:4 G#4:2 B4:2");
  s.Grid(32, kDrums, "K...S..gK.S.SSQQ", kDrumKit);
  s.Grid(32, kHats, "x.o.x.o.x.x.xxxx", kCymbals);

  s.Control(52, fx::Speed(8));
  s.Hit(48, kColour, kCrash);
  s.Hit(48, kDrums, kKick);
  s.PadChord(48, kPads, kAm.padRoot, kAm.chord, fx::SampleOffset(PadSwellPages()));
  s.Put(49, kPads, fx::SetVolume(56));
  s.Decay(50, 62, kPads, 56);
  s.BassBar(48, kBassLine, kBass, kBassHigh, kAm.bassRoot, "R...............");
  s.Decay(49, 62, kBassLine, DefaultVolume(kBass) - 1);
  s.Melody(48, kMelody, kLead, "A5:15");
  s.Decay(49, 62, kMelody, DefaultVolume(kLead) - 1);
}

}  // namespace

Module ComposeSong(NoteUsage& usage) {
  Module module;
  module.title = "brontile";
  void (*const orders[])(Score&) = {IntroHold,          IntroDrive, VerseCall, VerseAnswer,
                                    BridgeHoldAndGlide, Build,      Chorus,    CadenceAndEnd};
  for (auto order : orders) {
    module.patterns.emplace_back();
    Score score(module.patterns.back(), usage);
    order(score);
    module.orders.push_back(uint8_t(module.orders.size()));
  }
  module.restart = 0;
  return module;
}

}  // namespace modgen
