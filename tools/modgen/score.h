// Writing music into patterns: effects by name, notes by MIDI pitch, and
// small text forms for drum grids, melodies and bass lines.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/modgen/module.h"

namespace modgen {

struct Effect {
  player::Effect effect = player::kArpeggio;
  uint8_t param = 0;
  bool Any() const { return effect != player::kArpeggio || param != 0; }
};

namespace fx {
Effect Arpeggio(int up1, int up2);
Effect SlideUp(int speed);
Effect SlideDown(int speed);
Effect TonePortamento(int speed);
Effect Vibrato(int speed, int depth);
Effect SampleOffset(int pages);  // 256-byte pages
Effect VolumeSlide(int up, int down);
Effect SetVolume(int volume);
Effect Retrigger(int ticks);
Effect NoteCut(int tick);
Effect NoteDelay(int tick);
Effect Speed(int ticksPerRow);
Effect Tempo(int bpm);
// Ends the pattern after this row; the next order starts at `row`.
Effect PatternBreak(int row);
}  // namespace fx

// The module's samples, numbered as they are stored.
enum Instrument : uint8_t {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kCrash,
  kNoise,
  kBass,      // roots and fifths
  kBassHigh,  // the same bass an octave up: each sample keeps its notes in tune
  kLead,
  kPadMajor,
  kPadMinor,
  kPluck,
  kInstrumentCount = kPluck
};

// MIDI pitch that note index 0 (C-1) plays on a melodic instrument, or the
// note a drum is always played at.
int BaseMidi(Instrument instrument);
int DrumNote(Instrument instrument);
// The volume a sample starts its notes at, which balances the mix.
uint8_t DefaultVolume(Instrument instrument);

// The note indexes each instrument is played at, arpeggio steps included:
// the instruments are tuned to sound best on them.
using NoteUsage = std::map<Instrument, std::vector<int>>;

enum class Chord { kMajor, kMinor };

// One note of a melody, for echoes: where it starts and its pitch (0: rest).
struct MelodyNote {
  int row;
  int midi;
};

class Score {
 public:
  Score(Pattern& pattern, NoteUsage& usage, int speed = 6);

  // A note on a melodic instrument, by MIDI pitch, with its sample number.
  void Note(int row, int channel, Instrument instrument, int midi, Effect effect = {});
  // A drum at its fixed note.
  void Hit(int row, int channel, Instrument instrument, Effect effect = {});
  // A raw note index, for sounds played away from their pitch (a riser).
  void NoteIndex(int row, int channel, Instrument instrument, int note, Effect effect = {});
  void Put(int row, int channel, Effect effect);
  bool HasEffect(int row, int channel) const;
  bool HasSample(int row, int channel) const;

  // A grid of one character per row (spaces ignored) read through a legend
  // from character to instrument and effect; '.' is an empty row.
  struct Stroke {
    Instrument instrument;
    Effect effect;
  };
  void Grid(int firstRow, int channel, const std::string& grid, const std::map<char, Stroke>& legend);

  // A melody: tokens "E5:6" (pitch and length in rows), "-:4" a rest (volume
  // 0), with marks after the length: '~' vibrato on the held rows, '/' a
  // glide into the note (tone portamento), '!' the note delayed by half a row.
  // A `volume` of 0..63 plays every note at it instead of the sample's.
  std::vector<MelodyNote> Melody(int firstRow, int channel, Instrument instrument,
                                 const std::string& text, int volume = -1);
  // The notes again `delay` rows later at a lower volume, those that then
  // start within rows firstRow..lastRow.
  void Echo(const std::vector<MelodyNote>& notes, int delay, int channel, Instrument instrument,
            int volume, int firstRow = 0, int lastRow = kRows - 1);

  // A bass bar of 16 rows over a root: 'R' root, 'O' octave (on `high`),
  // 'F' fifth, '-' volume 0, '.' hold.
  void BassBar(int firstRow, int channel, Instrument instrument, Instrument high, int rootMidi,
               const std::string& rhythm, int volume = -1);
  // A chord as one note of a chord sample, rooted at rootMidi.
  void PadChord(int row, int channel, int rootMidi, Chord chord, Effect effect = {});
  // Arpeggiated chord strokes on each 'x' of a 16-row rhythm.
  void ArpeggioBar(int firstRow, int channel, Instrument instrument, int rootMidi, Chord chord,
                   const std::string& rhythm);

  // Ends the pattern after `row`: the next order begins at its row `nextRow`.
  void Break(int row, int nextRow);
  // An effect of the whole song (speed, tempo) in the first free effect
  // column of the row.
  void Control(int row, Effect effect);

  // Moves a channel's volume from `from` to `to` over rows first..last with
  // volume slides, and sets it outright on rows that name a sample (which
  // would otherwise reset it). Rows that already hold an effect are passed.
  void VolumeRamp(int first, int last, int channel, int from, int to);
  // A ring that dies away: the channel's volume falls from `from` by the
  // same share each row over rows first..last and reaches 0 there, as a
  // struck string's level falls by the same number of decibels each moment.
  void Decay(int first, int last, int channel, int from);

  int SpeedAt(int row) const;

 private:
  Cell& At(int row, int channel);
  void Record(Instrument instrument, int note);

  Pattern& pattern_;
  NoteUsage& usage_;
  std::vector<int> speed_;  // ticks per row, as Fxx effects in this pattern set it
};

}  // namespace modgen
