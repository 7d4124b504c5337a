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

// A chord progression, one chord every `rows` rows from row 0.
struct Changes {
  std::vector<Harmony> chords;
  int rows = 16;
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

void Pads(Score& s, const Changes& changes, Effect first = {}) {
  for (size_t i = 0; i < changes.chords.size(); ++i)
    s.PadChord(int(i) * changes.rows, kPads, changes.chords[i].padRoot, changes.chords[i].chord,
               i == 0 ? first : Effect{});
}

// The pads at full strength, for the build and the chorus.
void FullPads(Score& s, const Changes& changes) {
  for (size_t i = 0; i < changes.chords.size(); ++i)
    s.PadChord(int(i) * changes.rows, kPads, changes.chords[i].padRoot, changes.chords[i].chord, fx::SetVolume(63));
}

void Bass(Score& s, const Changes& changes, const std::vector<const char*>& rhythms, int volume = -1) {
  for (size_t bar = 0; bar < rhythms.size(); ++bar)
    s.BassBar(int(bar) * 16, kBassLine, kBass, kBassHigh, changes.chords[bar].bassRoot, rhythms[bar], volume);
}

// Bass over a change every half bar: one 8-row rhythm per chord.
void BassHalves(Score& s, const Changes& changes, const std::vector<const char*>& rhythms) {
  for (size_t i = 0; i < rhythms.size(); ++i)
    s.BassBar(int(i) * 8, kBassLine, kBass, kBassHigh, changes.chords[i].bassRoot,
              std::string(rhythms[i]) + "........");
}

// Arpeggio strokes over a change every half bar.
void PluckHalves(Score& s, const Changes& changes, size_t first, const char* rhythm) {
  for (size_t i = first; i < changes.chords.size(); ++i)
    s.ArpeggioBar(int(i) * 8, kColour, kPluck, changes.chords[i].pluckRoot, changes.chords[i].chord,
                  std::string(rhythm) + "........");
}

void Plucks(Score& s, const Changes& changes, int firstBar, int lastBar, const char* rhythm) {
  for (int bar = firstBar; bar <= lastBar; ++bar)
    s.ArpeggioBar(bar * 16, kColour, kPluck, changes.chords[bar].pluckRoot, changes.chords[bar].chord, rhythm);
}

// The verse holds back, so that the build and the chorus lift.
constexpr int kVerseLead = 40, kVerseBass = 34;

constexpr const char* kGroove = "R..RO.R.R..RO.R.";
constexpr const char* kEights = "R.R.O.R.R.R.O.R.";

// Intro, part 1, while the first picture fades in: the pads swell up from
// silence, arpeggios and soft hats join in the second bar.
void IntroRise(Score& s) {
  const Changes changes{{kAm, kF}};
  s.Put(0, kDrums, fx::Speed(6));
  s.Put(0, kHats, fx::Tempo(130));
  Pads(s, changes, fx::SetVolume(0));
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

const char* const kVerseKit = "K...s...k.k.s... k...s...k.f.s.ss";

// Verse, first half: the lead enters over a crash with the drums, the bass
// and its echo alone, the song's thinnest stretch.
void VerseCall(Score& s) {
  const Changes changes{{kAm, kF}};
  Bass(s, changes, {kGroove, kGroove}, kVerseBass);
  s.Hit(0, kColour, kCrash);
  const auto melody = s.Melody(0, kMelody, kLead, "E5:6 D5:2 C5:4 B4:2 C5:2  A4:8~ G4:2 A4:2 C5:4", kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3, 1);
  s.Grid(0, kDrums, kVerseKit, kDrumKit);
  s.Grid(0, kHats, "....s.s.s.s.s.s. s.s.s.s.s.s.s.s.", kCymbals);
  s.Break(31, 0);
}

// Verse, second half: one bar that turns to E major to open the bridge.
void VerseAnswer(Score& s) {
  const Changes changes{{kE}};
  Bass(s, changes, {"R..RO.R.R.R.O.O."}, kVerseBass);
  const auto melody = s.Melody(0, kMelody, kLead, "G#4:8~ B4:4 D5:2 E5:2", kVerseLead);
  s.Echo(melody, 3, kColour, kLead, kVerseLead / 3);
  s.Grid(0, kDrums, "k.k.s.k.s.f.s.RQ", kDrumKit);
  s.Grid(0, kHats, "s.s.s.s.s...s...", kCymbals);
  s.Break(15, 0);
}

// Bridge, as the second picture fades in: half-time drums, the pads back,
// a gliding lead over F G Em Am.
void BridgeGlide(Score& s) {
  const Changes changes{{kF, kG, kEm, kAm}, 8};
  Pads(s, changes);
  BassHalves(s, changes, {"R.....R.", "O.....R.", "R.....R.", "O...O.R."});
  s.Hit(0, kColour, kCrash);
  s.Melody(0, kMelody, kLead, "C5:4 A4:2 F5:2/  E5:2/ D5:2 B4:4~  G4:2 B4:2 E5:4/~  A5:4/~ G5:2 E5:2");
  s.Grid(0, kDrums, "K.......S.....K. K.....K.S...g.g.", kDrumKit);
  s.Grid(0, kHats, "x...o...x...o... x...o...x.x.o.o.", kCymbals);
  s.Break(31, 0);
}

// Build: the bass pulses, the hats double, a rising noise sweep and a snare
// roll wind up to the chorus and the second zoom.
void BridgeBuild(Score& s) {
  const Changes changes{{kDm, kEm, kF, kG}, 8};
  FullPads(s, changes);
  BassHalves(s, changes, {"R.R.O.R.", "R.R.O.R.", "R.R.R.R.", "RRRRRRRR"});
  s.Melody(0, kMelody, kLead, "D5:2 F5:2 A5:4~  G5:2 E5:2 B4:4~  A4:2 C5:2 F5:4  G5:8~");
  s.NoteIndex(16, kColour, kNoise, 0, fx::SetVolume(10));
  for (int row = 17; row < 32; ++row)
    s.Put(row, kColour, (row - 16) % 2 ? fx::VolumeSlide(2, 0) : fx::SlideUp(16));
  s.Grid(0, kDrums, "K...S...K...S... K.S.K.S.S.S.RRQQ", kDrumKit);
  s.Grid(0, kHats, "x.x.x.x.x.x.x.x. xxxxxxxxxxxxxxxx", kCymbals);
  s.Break(31, 0);
}

// Chorus: the full band and the main theme, a crash on the downbeat, a
// chord every half bar; it breaks into the close's last bar.
void Chorus(Score& s) {
  const Changes changes{{kAm, kF, kC, kG}, 8};
  FullPads(s, changes);
  BassHalves(s, changes, {"R..RO.R.", "R..RO.RO", "R..RO.R.", "R..RO.RO"});
  s.Hit(0, kColour, kCrash);
  PluckHalves(s, changes, 1, "x.x.x.x.");
  s.Melody(0, kMelody, kLead, "C5:2 E5:2 A5:4  A5:2 G5:2 F5:4  E5:4 G5:2 C5:2  D5:4 B4:2 D5:2!");
  s.Grid(0, kDrums, "K...S..gK.K.S..g K...S..gK.K.SSQQ", kDrumKit);
  s.Grid(0, kHats, "x.o.x.o.x.cxx.o. x.o.x.cxx.o.xxxx", kCymbals);
  s.Break(31, 48);
}

// Close: one bar of A minor that the chorus breaks into. The last chord is
// struck once and rings out while the rows slow down and every voice fades;
// row 63 is the show's last moment.
void Close(Score& s) {
  s.PadChord(48, kPads, kAm.padRoot, kAm.chord);
  s.VolumeRamp(49, 62, kPads, DefaultVolume(kPadMinor), 0);
  s.BassBar(48, kBassLine, kBass, kBassHigh, kAm.bassRoot, "R...............");
  s.VolumeRamp(49, 62, kBassLine, DefaultVolume(kBass), 0);
  s.Melody(48, kMelody, kLead, "A4:4~");
  s.VolumeRamp(52, 62, kMelody, DefaultVolume(kLead), 0);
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
