#include "tools/modgen/song.h"

#include <vector>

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

// A chord progression, one chord every `rows` rows from row `first`.
struct Changes {
  std::vector<Harmony> chords;
  int rows = 16;
  int first = 0;
  int Row(size_t chord) const { return first + int(chord) * rows; }
};

const std::map<char, Score::Stroke> kDrumKit = {
    {'K', {kKick, {}}},
    {'k', {kKick, fx::SetVolume(36)}},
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
    {'c', {kOpenHat, fx::NoteCut(5)}},
};

// The pads at the sample's own volume, or every chord at `volume`.
void Pads(Score& s, const Changes& changes, int volume = -1) {
  for (size_t i = 0; i < changes.chords.size(); ++i)
    s.PadChord(changes.Row(i), kPads, changes.chords[i].padRoot, changes.chords[i].chord,
               volume >= 0 ? fx::SetVolume(volume) : Effect{});
}

// The pads at full strength, for the chorus.
void FullPads(Score& s, const Changes& changes) { Pads(s, changes, 63); }

void Bass(Score& s, const Changes& changes, const std::vector<const char*>& rhythms, int volume = -1) {
  for (size_t bar = 0; bar < rhythms.size(); ++bar)
    s.BassBar(changes.first + int(bar) * 16, kBassLine, kBass, kBassHigh, changes.chords[bar].bassRoot, rhythms[bar], volume);
}

// Bass over a change every half bar: one 8-row rhythm per chord.
void BassHalves(Score& s, const Changes& changes, const std::vector<const char*>& rhythms, int volume = -1) {
  for (size_t i = 0; i < rhythms.size(); ++i)
    s.BassBar(changes.first + int(i) * 8, kBassLine, kBass, kBassHigh, changes.chords[i].bassRoot,
              std::string(rhythms[i]) + "........", volume);
}

// Arpeggio strokes over a change every half bar.
void PluckHalves(Score& s, const Changes& changes, size_t first, const char* rhythm) {
  for (size_t i = first; i < changes.chords.size(); ++i)
    s.ArpeggioBar(changes.first + int(i) * 8, kColour, kPluck, changes.chords[i].pluckRoot, changes.chords[i].chord,
                  std::string(rhythm) + "........");
}

void Plucks(Score& s, const Changes& changes, int firstBar, int lastBar, const char* rhythm) {
  for (int bar = firstBar; bar <= lastBar; ++bar)
    s.ArpeggioBar(changes.first + bar * 16, kColour, kPluck, changes.chords[bar].pluckRoot, changes.chords[bar].chord, rhythm);
}

// The verse holds back, so that the build lifts, and the build holds back
// under the chorus.
constexpr int kVerseLead = 48, kVerseBass = 40;
constexpr int kBuildLead = 52, kBuildBass = 40, kBuildPads = 32;

constexpr const char* kEights = "R.R.O.R.R.R.O.R.";

// The song's hook: two bars over Am F C G, a chord every half bar. The verse
// states it softly, the chorus twice at full strength.
const Changes kHookChanges{{kAm, kF, kC, kG}, 8};
constexpr const char* kHook = "A4:2 C5:2 E5:4  E5:2 D5:2 C5:4  C5:2 D5:2 E5:2 G5:2  D5:6 B4:2";

// Intro, part 1, while the first picture fades in: the pads swell up from
// silence, arpeggios and soft hats join in the second bar.
void IntroRise(Score& s) {
  const Changes changes{{kAm, kF}};
  s.Put(0, kDrums, fx::Speed(6));
  // 135 beats a minute: a bar lasts the 124 retraces of a zoom, so each
  // zoom ends on a bar line.
  s.Put(0, kHats, fx::Tempo(135));
  s.PadChord(0, kPads, kAm.padRoot, kAm.chord, fx::SetVolume(0));
  s.PadChord(16, kPads, kF.padRoot, kF.chord);
  s.VolumeRamp(1, 20, kPads, 0, DefaultVolume(kPadMinor));
  Plucks(s, changes, 1, 1, "x.x.x.x.x.x.x.x.");
  s.Grid(16, kHats, "s.s.s.s.s.s.ssss", kCymbals);
  s.Grid(16, kDrums, "k.......k...k.k.", kDrumKit);
  s.Break(31, 0);
}

// Intro, part 2: four to the floor and the bass; a snare roll and a bass
// dive lead into the verse and the first zoom.
void IntroDrive(Score& s) {
  const Changes changes{{kC, kG}};
  Pads(s, changes);
  Bass(s, changes, {kEights, "R.R.O.R.O......."});
  for (int row = 25; row < 32; ++row) s.Put(row, kBassLine, fx::SlideDown(3));
  Plucks(s, changes, 0, 1, "x.x.x.x.x.x.x.x.");
  s.Grid(0, kDrums, "K...K...K...K... K...K...S.S.RRQQ", kDrumKit);
  s.Grid(0, kHats, "x.o.x.o.x.o.x.o. x.o.x.cxxxxxxxxx", kCymbals);
  s.Break(31, 0);
}

const char* const kVerseKit = "k...s...k.k.s... k...s...k.f.s.ss";

// Verse, first half: the hook enters over a crash with the drums, the bass
// and its echo alone, the song's thinnest stretch.
void VerseCall(Score& s) {
  BassHalves(s, kHookChanges, {"R..RO.R.", "R..RO.R.", "R..RO.R.", "R..RO.RO"}, kVerseBass);
  s.Put(0, kPads, fx::SetVolume(0));  // the intro's last chord would ring on
  s.Hit(0, kColour, kCrash);
  const auto melody = s.Melody(0, kMelody, kLead, kHook, kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3, 1);
  s.Grid(0, kDrums, kVerseKit, kDrumKit);
  s.Grid(0, kHats, "....s.s.s.s.s.s. s.s.s.s.s.s.s.s.", kCymbals);
  s.Break(31, 0);
}

// Verse, second half: the answer, which turns to E major to open the bridge.
void VerseAnswer(Score& s) {
  const Changes changes{{kDm, kAm, kF, kE}, 8};
  BassHalves(s, changes, {"R..RO.R.", "R..RO.R.", "R..RO.R.", "R.R.O.O."}, kVerseBass);
  const auto melody = s.Melody(0, kMelody, kLead, "F5:4 E5:2 D5:2  C5:4 A4:4  A4:4 C5:2 A4:2  G#4:8~", kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3);
  s.Grid(0, kDrums, "k...s...k.k.s... k.k.s.k.s.f.s.RQ", kDrumKit);
  s.Grid(0, kHats, "s.s.s.s.s.s.s.s. s.s.s.s.s...s...", kCymbals);
  s.Break(31, 0);
}

// Bridge, as the second picture fades in: half-time drums, the pads back,
// a gliding lead over F G Em Am.
void BridgeGlide(Score& s) {
  const Changes changes{{kF, kG, kEm, kAm}, 8};
  Pads(s, changes);
  BassHalves(s, changes, {"R.....R.", "O.....R.", "R.....R.", "O...O.R."});
  s.Hit(0, kColour, kCrash);
  s.Melody(0, kMelody, kLead, "C5:4 A4:2 F5:2/  E5:2/ D5:2 B4:4~  A4:2 B4:2 E5:4/~  A5:4/~ G5:2 E5:2");
  s.Grid(0, kDrums, "K.......S.....K. K.....K.S...g.g.", kDrumKit);
  s.Grid(0, kHats, "x...o...x...o... x...o...x.x.o.o.", kCymbals);
  s.Break(31, 0);
}

// Build: the bass pulses, the hats double, a rising noise sweep and a snare
// roll wind up to the chorus and the second zoom; held under the chorus.
void BridgeBuild(Score& s) {
  const Changes changes{{kDm, kEm, kF, kG}, 8};
  Pads(s, changes, kBuildPads);
  BassHalves(s, changes, {"R.R.O.R.", "R.R.O.R.", "R.R.R.R.", "RRRRRRRR"}, kBuildBass);
  s.Melody(0, kMelody, kLead, "D5:2 F5:2 A5:4~  G5:2 E5:2 B4:4~  A4:2 C5:2 F5:4  G5:8~", kBuildLead);
  s.NoteIndex(16, kColour, kNoise, 0, fx::SetVolume(8));
  for (int row = 17; row < 32; ++row)
    s.Put(row, kColour, (row - 16) % 2 ? fx::VolumeSlide(2, 0) : fx::SlideUp(16));
  s.Grid(0, kDrums, "k...s...k...s... k.s.k.s.s.s.RRQQ", kDrumKit);
  s.Grid(0, kHats, "s.s.s.s.s.s.s.s. ssssssssssssssss", kCymbals);
  s.Break(31, 0);
}

// The chorus's two bars of drums, hats and bass under a chord every half bar.
void ChorusBand(Score& s, const Changes& changes, bool crash) {
  FullPads(s, changes);
  BassHalves(s, changes, {"R..RO.R.", "R..RO.RO", "R..RO.R.", "R..RO.RO"});
  if (crash) s.Hit(changes.first, kColour, kCrash);
  PluckHalves(s, changes, crash ? 1 : 0, "x.x.x.x.");
  s.Grid(changes.first, kDrums, "K...S..gK.K.S..g K...S..gK.K.SSQQ", kDrumKit);
  s.Grid(changes.first, kHats, "X.o.X.o.X.cXx.o. X.o.X.cXx.o.XxXx", kCymbals);
}

// Chorus, part 1, the second zoom over its first bar: the hook at full
// strength, then its answer, which climbs to A.
void Chorus(Score& s) {
  ChorusBand(s, kHookChanges, true);
  s.Melody(0, kMelody, kLead, kHook);
  ChorusBand(s, Changes{{kF, kG, kC, kAm}, 8, 32}, false);
  s.Melody(32, kMelody, kLead, "A5:2 G5:2 F5:4  D5:4 B4:4  C5:2 D5:2 E5:2 G5:2  A5:8~");
}

// Chorus, part 2, under the finished logo: the hook once more, a cadence
// bar, and the last chord, struck on row 48, rings on while the rows slow
// down; row 63 is the show's last moment, and the chord still sounds there.
void ChorusAndEnd(Score& s) {
  ChorusBand(s, kHookChanges, true);
  s.Melody(0, kMelody, kLead, kHook);
  const Changes cadence{{kDm, kE}, 8, 32};
  FullPads(s, cadence);
  BassHalves(s, cadence, {"R..RO.R.", "R.R.O.OO"});
  PluckHalves(s, cadence, 0, "x.x.x.x.");
  s.Melody(32, kMelody, kLead, "F5:4 E5:2 D5:2  B4:4 G#4:2 B4:2");
  s.Grid(32, kDrums, "K...S..gK.S.SSQQ", kDrumKit);
  s.Grid(32, kHats, "x.o.x.o.x.x.xxxx", kCymbals);

  s.PadChord(48, kPads, kAm.padRoot, kAm.chord, fx::SetVolume(63));
  s.VolumeRamp(49, 62, kPads, 63, 40);
  s.BassBar(48, kBassLine, kBass, kBassHigh, kAm.bassRoot, "R...............");
  s.VolumeRamp(49, 62, kBassLine, DefaultVolume(kBass), 36);
  s.Melody(48, kMelody, kLead, "A5:4~");
  s.VolumeRamp(52, 62, kMelody, DefaultVolume(kLead), 32);
  s.Hit(48, kColour, kCrash);
  s.Grid(48, kDrums, "K...............", kDrumKit);
  s.Put(52, kHats, fx::Speed(8));
  s.Put(56, kHats, fx::Speed(10));
  s.Put(60, kHats, fx::Speed(12));
}

}  // namespace

Module ComposeSong(NoteUsage& usage) {
  Module module;
  module.title = "brontile";
  void (*const sections[])(Score&) = {IntroRise,   IntroDrive,  VerseCall, VerseAnswer,
                                      BridgeGlide, BridgeBuild, Chorus,    ChorusAndEnd};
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
