/*
 * Writes drum grids, melody text, bass bars, chords and volume shapes into the cells of one
 * pattern. Notes end up in NoteIndex and effects in Put, and both throw when their part of the
 * cell is taken, so nothing is overwritten silently. Notes are also recorded per instrument in the
 * caller's usage, and Put keeps the speed of each row, from which VolumeRamp and Decay size their
 * slides. Speed changes therefore go in before the slides over their rows, while Control, ramps
 * and decays go in after the notes, since they look at what the cells already hold.
 */
#include "tools/modgen/score.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tools/modgen/tuning.h"

namespace modgen {

namespace {
using namespace player;
constexpr int kFirstTempo = 0x20;  // Fxx from here on sets the tempo
}  // namespace

namespace fx {
namespace {
Effect Make(player::Effect effect, int param) {
  if (param < 0 || param > 255) throw std::out_of_range("effect parameter outside 0..255");
  return {effect, uint8_t(param)};
}
// Packs two 4-bit values into the parameter byte, x on top: 4 and 7 give 0x47. The range check
// keeps y from spilling into x.
Effect Nibbles(player::Effect effect, int x, int y) {
  if (x < 0 || x > 15 || y < 0 || y > 15) throw std::out_of_range("effect nibble outside 0..15");
  return Make(effect, x << 4 | y);
}
}  // namespace
Effect Arpeggio(int up1, int up2) { return Nibbles(kArpeggio, up1, up2); }
Effect SlideUp(int speed) { return Make(kPortamentoUp, speed); }
Effect SlideDown(int speed) { return Make(kPortamentoDown, speed); }
Effect TonePortamento(int speed) { return Make(kTonePortamento, speed); }
Effect Vibrato(int speed, int depth) { return Nibbles(kVibrato, speed, depth); }
Effect SampleOffset(int pages) { return Make(kSampleOffset, pages); }
Effect VolumeSlide(int up, int down) { return Nibbles(kVolumeSlide, up, down); }
Effect SetVolume(int volume) { return Make(kSetVolume, volume); }
Effect Retrigger(int ticks) { return Nibbles(kExtended, kRetrigger, ticks); }
Effect NoteCut(int tick) { return Nibbles(kExtended, kNoteCut, tick); }
Effect NoteDelay(int tick) { return Nibbles(kExtended, kNoteDelay, tick); }
// Speed and tempo share one effect, and only the parameter tells them apart: 31 is still ticks per
// row, 32 is already a tempo. The range checks here and in Tempo keep one from being read as the
// other.
Effect Speed(int ticksPerRow) {
  if (ticksPerRow < 1 || ticksPerRow >= kFirstTempo) throw std::out_of_range("speed outside 1..31");
  return Make(kSetSpeed, ticksPerRow);
}
Effect Tempo(int bpm) {
  if (bpm < kFirstTempo || bpm > 255) throw std::out_of_range("tempo outside 32..255");
  return Make(kSetSpeed, bpm);
}
// The digits sit in separate nibbles, so row 25 is stored as 0x25, not as the number 25.
Effect PatternBreak(int row) {
  if (row < 0 || row > 63) throw std::out_of_range("break row outside 0..63");
  return Make(kPatternBreak, (row / 10) << 4 | row % 10);  // two decimal digits
}
}  // namespace fx

// The MIDI number of note index 0. Bass E1 is MIDI 28, giving index 28 - 11 = 17, and A2 is 45,
// giving 34.
int BaseMidi(Instrument instrument) {
  switch (instrument) {
    // Each instrument's notes fall within note indexes 17..34, where the
    // card's rates lie closest to equal temperament (see tuning.h).
    case kBass: return 11;      // E1 .. A2
    case kBassHigh: return 23;  // E2 .. A3
    case kLead: return 48;      // G4 .. A5
    case kPadMajor:
    case kPadMinor: return 32;  // chords on E3 .. D4
    case kPluck: return 47;     // E4 .. A5 with the arpeggio's steps
    default: throw std::invalid_argument("not a melodic instrument");
  }
}

int DrumNote(Instrument instrument) {
  switch (instrument) {
    case kClosedHat:
    case kOpenHat: return 31;  // G-3
    case kKick:
    case kSnare:
    case kCrash:
    case kNoise: return 24;  // C-3
    default: throw std::invalid_argument("not a drum");
  }
}

uint8_t DefaultVolume(Instrument instrument) {
  switch (instrument) {
    case kKick: return 64;
    case kSnare: return 64;
    case kClosedHat: return 44;
    case kOpenHat: return 34;
    case kCrash: return 50;
    case kNoise: return 40;
    case kBass:
    case kBassHigh: return 64;
    case kLead: return 64;
    case kPadMajor:
    case kPadMinor: return 50;
    case kPluck: return 40;
  }
  // Reached only by a value with no case above. The switch has no default, so a compiler can warn
  // when a new instrument is left out.
  throw std::invalid_argument("no such instrument");
}

namespace {

int ParsePitch(const std::string& name) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad pitch " + name);
  int semitone = kSemitone[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semitone, ++i;
  else if (name[i] == 'b') --semitone, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') throw std::invalid_argument("bad pitch " + name);
  // C4 is 60 and Bb3 is 12 * 4 + 10 = 58. The accidental is applied before the octave is added, so
  // Cb4 gives 59, the same as B3.
  return 12 * (name[i] - '0' + 1) + semitone;
}

// Vibrato depth for a period: about 1.2 % of it at the sine's peak.
int VibratoDepth(int period) {
  // Rounds period / 130 to the nearest whole number, so 428 gives 3, then holds it to 1..15: 0
  // would be no depth and 16 would not fit the nibble.
  const int depth = (period + 65) / 130;
  return depth < 1 ? 1 : depth > 15 ? 15 : depth;
}

}  // namespace

Score::Score(Pattern& pattern, NoteUsage& usage, int speed)
    : pattern_(pattern), usage_(usage), speed_(kRows, speed) {}

Cell& Score::At(int row, int channel) {
  if (row < 0 || row >= kRows || channel < 0 || channel >= kChannels)
    throw std::out_of_range("cell outside the pattern");
  return pattern_.rows[row][channel];
}

bool Score::HasEffect(int row, int channel) const { return pattern_.rows.at(row).at(channel).HasEffect(); }
bool Score::HasSample(int row, int channel) const { return pattern_.rows.at(row).at(channel).sample != 0; }

void Score::Record(Instrument instrument, int note) { usage_[instrument].push_back(note); }

void Score::NoteIndex(int row, int channel, Instrument instrument, int note, Effect effect) {
  // Done before the cell is touched, so a note out of range leaves no trace in the pattern or the
  // usage.
  NotePeriod(note);  // range check
  Cell& cell = At(row, channel);
  if (cell.note || cell.sample) {
    std::ostringstream where;
    where << "two notes in row " << row << " channel " << channel;
    throw std::logic_error(where.str());
  }
  cell.note = uint8_t(note + 1);
  // The enumerator doubles as the sample number, so the enum and the list from BuildInstruments
  // must keep the same order.
  cell.sample = instrument;
  Record(instrument, note);
  if (effect.Any()) Put(row, channel, effect);
}

void Score::Note(int row, int channel, Instrument instrument, int midi, Effect effect) {
  NoteIndex(row, channel, instrument, midi - BaseMidi(instrument), effect);
}

void Score::Hit(int row, int channel, Instrument instrument, Effect effect) {
  NoteIndex(row, channel, instrument, DrumNote(instrument), effect);
}

void Score::Put(int row, int channel, Effect effect) {
  Cell& cell = At(row, channel);
  if (cell.HasEffect()) {
    std::ostringstream where;
    where << "two effects in row " << row << " channel " << channel;
    throw std::logic_error(where.str());
  }
  cell.effect = effect.effect;
  cell.param = effect.param;
  // A new speed holds from its row to the end of the pattern. Put several speeds in row order, as
  // an earlier row written later would replace those after it.
  if (effect.effect == kSetSpeed && effect.param >= 1 && effect.param < kFirstTempo)
    for (int r = row; r < kRows; ++r) speed_[r] = effect.param;
}

int Score::SpeedAt(int row) const { return speed_.at(row); }

void Score::Grid(int firstRow, int channel, const std::string& grid, const std::map<char, Stroke>& legend) {
  int row = firstRow;
  for (char c : grid) {
    // Spaces take up no row, so they can set beats apart; a '.' is an empty row.
    if (c == ' ') continue;
    if (c != '.') {
      const auto it = legend.find(c);
      if (it == legend.end()) throw std::invalid_argument(std::string("grid mark not in legend: ") + c);
      Hit(row, channel, it->second.instrument, it->second.effect);
    }
    ++row;
  }
}

// Each token is pitch:length with optional flags, as in "E4:4/~", and the length in rows sets
// where the next token starts. The flags are '~' for vibrato, '/' for a glide from the note before
// and '!' for a late start. The returned list, with midi 0 for a rest, is what Echo takes.
std::vector<MelodyNote> Score::Melody(int firstRow, int channel, Instrument instrument,
                                      const std::string& text, int volume) {
  std::vector<MelodyNote> notes;
  std::istringstream tokens(text);
  std::string token;
  int row = firstRow;
  int previousPeriod = 0;
  while (tokens >> token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("melody token without length: " + token);
    const std::string pitch = token.substr(0, colon);
    const std::string rest = token.substr(colon + 1);
    size_t digits = 0;
    const int length = std::stoi(rest, &digits);
    const std::string flags = rest.substr(digits);
    const bool vibrato = flags.find('~') != std::string::npos;
    const bool glide = flags.find('/') != std::string::npos;
    const bool delayed = flags.find('!') != std::string::npos;

    if (pitch == "-") {
      Put(row, channel, fx::SetVolume(0));
      notes.push_back({row, 0});
      previousPeriod = 0;
    } else {
      const int midi = ParsePitch(pitch);
      const int period = NotePeriod(midi - BaseMidi(instrument));
      if (glide) {
        // A rest clears the previous period, so neither the first note of the text nor one after a
        // rest can glide.
        if (!previousPeriod) throw std::invalid_argument("glide without a note before it");
        // Reach the new note in about eight ticks.
        const int speed = (std::abs(previousPeriod - period) + 7) / 8;
        // The division rounds up so that eight ticks cover the distance: from period 428 to 381 is
        // 47, speed 6, and 8 * 6 = 48.
        Note(row, channel, instrument, midi, fx::TonePortamento(speed));
        // Parameter 0 carries on at the speed already set, giving the glide a second row to arrive
        // in.
        if (length > 1) Put(row + 1, channel, fx::TonePortamento(0));
      } else {
        // The cell has one effect column, so a delayed or gliding note does without the requested
        // volume.
        const Effect plain = volume >= 0 ? fx::SetVolume(volume) : Effect{};
        Note(row, channel, instrument, midi, delayed ? fx::NoteDelay(3) : plain);
      }
      // Starts two rows in, because the row after the note may hold the rest of a glide. A note of
      // 4 rows at row 8 gets vibrato on rows 10 and 11.
      if (vibrato)
        for (int r = row + 2; r < row + length; ++r) Put(r, channel, fx::Vibrato(5, VibratoDepth(period)));
      notes.push_back({row, midi});
      previousPeriod = period;
    }
    row += length;
  }
  return notes;
}

void Score::Echo(const std::vector<MelodyNote>& notes, int delay, int channel, Instrument instrument,
                 int volume, int firstRow, int lastRow) {
  for (const MelodyNote& n : notes) {
    const int row = n.row + delay;
    // Drops repeats that leave the window: with a delay of 3, a note in row 62 would land in row
    // 65.
    if (row < firstRow || row > lastRow) continue;
    if (n.midi) Note(row, channel, instrument, n.midi, fx::SetVolume(volume));
    else Put(row, channel, fx::SetVolume(0));
  }
}

void Score::BassBar(int firstRow, int channel, Instrument instrument, Instrument high, int rootMidi,
                    const std::string& rhythm, int volume) {
  const Effect level = volume >= 0 ? fx::SetVolume(volume) : Effect{};
  if (rhythm.size() != 16) throw std::invalid_argument("a bass bar has 16 rows");
  for (int i = 0; i < 16; ++i) {
    const char c = rhythm[i];
    const int row = firstRow + i;
    switch (c) {
      case 'R': Note(row, channel, instrument, rootMidi, level); break;
      // The high bass has a base 12 above the low one, so the octave keeps the root's note index:
      // 28 - 11 and 40 - 23 are both 17.
      case 'O': Note(row, channel, high, rootMidi + 12, level); break;
      case 'F': Note(row, channel, instrument, rootMidi + 7, level); break;
      case '-': Put(row, channel, fx::SetVolume(0)); break;
      case '.': break;
      default: throw std::invalid_argument(std::string("bass mark: ") + c);
    }
  }
}

// The chord is in the sample itself, so major or minor picks the instrument and the note sets only
// the root.
void Score::PadChord(int row, int channel, int rootMidi, Chord chord, Effect effect) {
  Note(row, channel, chord == Chord::kMajor ? kPadMajor : kPadMinor, rootMidi, effect);
}

void Score::ArpeggioBar(int firstRow, int channel, Instrument instrument, int rootMidi, Chord chord,
                        const std::string& rhythm) {
  if (rhythm.size() != 16) throw std::invalid_argument("an arpeggio bar has 16 rows");
  const int third = chord == Chord::kMajor ? 4 : 3;
  const int root = rootMidi - BaseMidi(instrument);
  for (int i = 0; i < 16; ++i) {
    if (rhythm[i] == '.') continue;
    if (rhythm[i] != 'x') throw std::invalid_argument(std::string("arpeggio mark: ") + rhythm[i]);
    Note(firstRow + i, channel, instrument, rootMidi, fx::Arpeggio(third, 7));
    // The effect steps to these two pitches without cells of their own, so they are recorded here
    // to be counted in the usage. A minor chord on E4 plays indexes 17, 20 and 24.
    Record(instrument, root + third);
    Record(instrument, root + 7);
  }
}

void Score::Break(int row, int nextRow) { Control(row, fx::PatternBreak(nextRow)); }

// Speed, tempo and breaks act on the whole song whichever channel holds them, so the first free
// effect column will do. Called too early, it could take a column that a later note needs.
void Score::Control(int row, Effect effect) {
  for (int channel = 0; channel < kChannels; ++channel) {
    if (HasEffect(row, channel)) continue;
    Put(row, channel, effect);
    return;
  }
  std::ostringstream where;
  where << "no free effect column in row " << row;
  throw std::logic_error(where.str());
}

void Score::VolumeRamp(int first, int last, int channel, int from, int to) {
  int volume = from;
  for (int row = first; row <= last; ++row) {
    // Measured from the start of the ramp, so rounding does not add up: 0 to 40 over four rows
    // aims at 10, 20, 30 and 40.
    const int target = from + (to - from) * (row - first + 1) / (last - first + 1);
    if (HasEffect(row, channel)) {
      if (HasSample(row, channel)) throw std::logic_error("a ramp crosses a note with an effect");
      continue;
    }
    if (HasSample(row, channel)) {
      // A new note restarts at its sample's volume, so the level is set outright, not slid to.
      Put(row, channel, fx::SetVolume(target));
      volume = target;
      continue;
    }
    // Slides act on every tick but the first. At speed 6 a change of 10 takes 5 ticks of 2.
    const int ticks = SpeedAt(row) - 1;
    const int change = target - volume;
    int step = std::abs(change) / ticks;
    if (step > 15) step = 15;
    // A change too small for one step per tick is left to build up, as volume stays put and the
    // next target is further off.
    if (step == 0) continue;
    Put(row, channel, change > 0 ? fx::VolumeSlide(step, 0) : fx::VolumeSlide(0, step));
    volume += (change > 0 ? step : -step) * ticks;
    volume = volume < 0 ? 0 : volume > 63 ? 63 : volume;
  }
}

void Score::Decay(int first, int last, int channel, int from) {
  const int rows = last - first + 1;
  // The level falls to one step above silence over all but the last row,
  // which takes it to 0.
  // The share, found by halving: multiplication alone gives the same bits
  // on every machine.
  const auto power = [&](double x) {
    double p = 1;
    for (int i = 1; i < rows; ++i) p *= x;
    return p;
  };
  double low = 0, high = 1;
  // Finds the share which, multiplied in once for every row but the last, brings the level down to
  // 1. From 16 over five rows it is 0.5: 8, 4, 2, 1, and then the last row's 0.
  for (int i = 0; i < 60; ++i) (power((low + high) / 2) * from < 1 ? low : high) = (low + high) / 2;
  const double share = low;
  double level = from;
  int volume = from;
  for (int row = first; row <= last; ++row) {
    level *= share;
    const int target = row == last ? 0 : int(level + 0.5);
    if (HasSample(row, channel)) throw std::logic_error("a decay crosses a note");
    const int ticks = SpeedAt(row) - 1;
    // Rounded up, so the volume reaches its target or passes below it unless the limit of 15 cuts
    // in. Falling from 16 to 8 in 5 ticks takes step 2 and lands on 6; later rows wait until the
    // target drops below the volume.
    const int step = std::min(15, (volume - target + ticks - 1) / ticks);
    if (step > 0) Put(row, channel, fx::VolumeSlide(0, step));
    volume = std::max(0, volume - step * ticks);
  }
}

}  // namespace modgen
