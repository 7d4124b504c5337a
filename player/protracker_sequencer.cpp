// ProTracker 2.3's replay routine, step for step where it shows in the sound:
// the row start's note and sample set-up, its effects at tick 0, the later
// ticks' effects, and the sequencing of rows (pattern delay, pattern loop,
// position jump, pattern break, speed and tempo). Each part names what the
// show's player does instead (row_sequencer, row_effects, tick_effects).
#include "player/protracker_sequencer.h"

#include "platform/far_memory.h"
#include "player/profile.h"
#include "player/row_sequencer.h"
#include "player/tables.h"

namespace player {

uint8_t protrackerPatternPairs;
void (*proTrackerTick)();

void UseProTrackerProfile() {
  profile = Profile{false, false, false, false, false, false, false, false};
  proTrackerTick = ProTrackerTick;
}

namespace {

constexpr uint16_t kLowestPeriod = 113;   // slides stop here for every finetune
constexpr uint16_t kHighestPeriod = 856;
constexpr uint8_t kRowsPerPattern = 64;

// ProTracker's vibrato and tremolo half-wave: 255 x sin(pi x i / 32),
// truncated (the show's SineTable rounds).
const uint8_t kProTrackerSine[32] = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24,
};

// ProTracker's period table holds 37 words a finetune, the last 0, one row
// after another: an arpeggio past B-3 reads on into the next row (the
// first note past it is silent, the next ones the next finetune's lowest).
uint16_t FlatPeriod(uint16_t finetuneRow, uint16_t index) {
  uint16_t row = uint16_t(finetuneRow + index / 37);
  uint16_t note = uint16_t(index % 37);
  if (row >= kFinetuneRows || note == 36) return 0;
  return PeriodTable[row][note];
}

// The first note of the finetune's row whose period is not above `period`
// (ProTracker's scans); 35 when none is.
uint16_t ScanNote(uint16_t finetuneRow, uint16_t period) {
  for (uint16_t n = 0; n < kNotesPerRow; ++n)
    if (period >= PeriodTable[finetuneRow][n]) return n;
  return kHighestNote;
}

uint8_t Lo(const ChannelState& c) { return uint8_t(c.effectParam & 0x0F); }
uint8_t Hi(const ChannelState& c) { return uint8_t(c.effectParam >> 4); }

// Where the row's cells begin, taken once before the channels: a Bxx on an
// earlier channel moves the song position, not the row being read.
uint32_t RowAt() {
  uint8_t pattern = moduleHeader.orderTable[song.songPos];
  uint16_t rowBytes = uint16_t(module.channelCount * protracker::kCellBytes);
  if (protrackerPatternPairs) pattern = uint8_t(pattern >> 1);
  return uint32_t(pattern) * rowBytes * kRowsPerPattern + uint32_t(song.patternPos) * rowBytes;
}

Cell ReadProTrackerCell(uint32_t rowAt, uint16_t channel) {
  uint32_t at = rowAt + uint32_t(channel) * protracker::kCellBytes;
  uint8_t bytes[protracker::kCellBytes] = {0, 0, 0, 0};
  if (at + protracker::kCellBytes <= loader.patternBytes)
    platform::CopyFromFar(bytes, platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), at),
                          protracker::kCellBytes);
  return protracker::DecodeCell(bytes);
}

// --- effects that act on the tick's output or the channel's state ----------

void SlideVolume(ChannelState& c) {
  // x wins over y; the show's player clamps to 63.
  if (Hi(c)) {
    c.ptVolume = uint16_t(c.ptVolume + Hi(c));
    if (c.ptVolume > 64) c.ptVolume = 64;
  } else {
    c.ptVolume = c.ptVolume < Lo(c) ? 0 : uint16_t(c.ptVolume - Lo(c));
  }
}

void SlideUp(ChannelState& c, uint8_t amount) {
  c.period = c.period < amount + kLowestPeriod ? kLowestPeriod : uint16_t(c.period - amount);
  c.outPeriod = c.period;
}

void SlideDown(ChannelState& c, uint8_t amount) {
  c.period = uint16_t(c.period + amount);
  if (c.period > kHighestPeriod) c.period = kHighestPeriod;
  c.outPeriod = c.period;
}

// The target is cleared once reached, so that a later 3xx without a note
// does not slide back; with glissando the output keeps to the notes.
void TonePortamentoStep(ChannelState& c) {
  if (c.portaTarget == 0) return;
  if (c.tonePortaUp) {
    c.period = c.period < c.portaSpeed ? 0 : uint16_t(c.period - c.portaSpeed);
    if (c.period <= c.portaTarget) {
      c.period = c.portaTarget;
      c.portaTarget = 0;
    }
  } else {
    c.period = uint16_t(c.period + c.portaSpeed);
    if (c.period >= c.portaTarget) {
      c.period = c.portaTarget;
      c.portaTarget = 0;
    }
  }
  c.outPeriod = c.glissando ? PeriodTable[c.finetuneRow][ScanNote(c.finetuneRow, c.period)] : c.period;
}

// One value of a waveform at a position: sine, ramp down, square (3 is a
// square too in ProTracker). rampSign: the position whose sign the ramp
// follows, which for the tremolo is the vibrato's (ProTracker's slip).
uint16_t Wave(uint8_t waveform, uint8_t position, uint8_t rampSign) {
  uint8_t index = uint8_t((position >> 2) & 31);
  switch (waveform & 3) {
    case 0: return kProTrackerSine[index];
    case 1: return (rampSign & 0x80) ? uint16_t(255 - index * 8) : uint16_t(index * 8);
    default: return 255;
  }
}

// The offset is used, then the position moves: the first half of a cycle
// lowers the pitch. Not clamped to the finetune's range.
void VibratoStep(ChannelState& c) {
  uint16_t delta = uint16_t((Wave(c.waveControl, c.vibratoPos, c.vibratoPos) * (c.vibratoCommand & 0x0F)) >> 7);
  c.outPeriod = (c.vibratoPos & 0x80) ? uint16_t(c.period - delta) : uint16_t(c.period + delta);
  c.vibratoPos = uint8_t(c.vibratoPos + ((c.vibratoCommand >> 2) & 0x3C));
}

void RememberNibbles(uint8_t& command, uint8_t param) {
  if (param & 0x0F) command = uint8_t((command & 0xF0) | (param & 0x0F));
  if (param & 0xF0) command = uint8_t((command & 0x0F) | (param & 0xF0));
}

void Tremolo(ChannelState& c) {
  RememberNibbles(c.tremoloCommand, c.effectParam);
  uint16_t delta = uint16_t((Wave(uint8_t(c.waveControl >> 4), c.tremoloPos, c.vibratoPos) * (c.tremoloCommand & 0x0F)) >> 6);
  int16_t v = (c.tremoloPos & 0x80) ? int16_t(c.ptVolume - delta) : int16_t(c.ptVolume + delta);
  c.volume = v < 0 ? 0 : (v > 64 ? 64 : uint16_t(v));
  c.tremoloPos = uint8_t(c.tremoloPos + ((c.tremoloCommand >> 2) & 0x3C));
}

// A note starts again from where the sample's play begins (9xx moved it).
void Retrigger(ChannelState& c) {
  c.trigger = kTriggerNote;
  c.startOffset = c.playOffset;
  c.outPeriod = c.period;
}

// --- effect E, at a row start (counter 0) and on later ticks ---------------

void ExtendedEffect(ChannelState& c) {
  uint8_t y = Lo(c);
  bool tickZero = song.counter == 0;
  switch (SubCommandOf(c.effectParam)) {
    case kFinePortamentoUp: if (tickZero) SlideUp(c, y); break;
    case kFinePortamentoDown: if (tickZero) SlideDown(c, y); break;
    case kGlissandoControl: c.glissando = y; break;
    case kVibratoWaveform: c.waveControl = uint8_t((c.waveControl & 0xF0) | y); break;
    case kSetFinetune: c.finetuneRow = y; break;
    case kPatternLoop:
      if (!tickZero) break;
      if (y == 0) {
        c.loopRow = song.patternPos;
      } else if (c.loopCount == 0) {
        c.loopCount = y;
        song.breakPos = c.loopRow;
        song.breakFlag = 1;
      } else if (--c.loopCount != 0) {
        song.breakPos = c.loopRow;
        song.breakFlag = 1;
      }
      break;
    case kTremoloWaveform: c.waveControl = uint8_t((c.waveControl & 0x0F) | (y << 4)); break;
    case kRetrigger:
      // Every y ticks from the row start; at tick 0 only without a note,
      // whose start is a trigger already.
      if (y != 0 && song.counter % y == 0 && !(tickZero && c.cellPeriod)) Retrigger(c);
      break;
    case kFineVolumeUp:
      if (tickZero) c.ptVolume = c.ptVolume + y > 64 ? 64 : uint16_t(c.ptVolume + y);
      break;
    case kFineVolumeDown:
      if (tickZero) c.ptVolume = c.ptVolume < y ? 0 : uint16_t(c.ptVolume - y);
      break;
    case kNoteCut: if (song.counter == y) c.ptVolume = 0; break;
    case kNoteDelay:
      if (song.counter == y && c.cellPeriod) Retrigger(c);
      break;
    case kPatternDelay:
      if (tickZero && song.delayLeft == 0) song.delay = uint8_t(y + 1);
      break;
    default: break;  // E0x filter, E8x, EFx: nothing on this card
  }
}

// --- the row start's effects (tick 0) --------------------------------------

void SampleOffset(ChannelState& c) {
  if (c.effectParam) c.offsetMemory = c.effectParam;
  uint16_t offset = uint16_t(c.offsetMemory << 8);
  // Added to where the sample's play begins, which stays moved for the next
  // note without a sample number; past the play's end, one word is left.
  if (offset < c.playLength) {
    c.playLength = uint16_t(c.playLength - offset);
    c.playOffset = uint16_t(c.playOffset + offset);
  } else {
    c.playLength = 2;
  }
}

void SetSpeed(ChannelState& c) {
  if (c.effectParam == 0) {
    song.stopped = 1;
  } else if (c.effectParam < 0x20) {
    song.speed = c.effectParam;
    song.counter = 0;
  } else {
    // The next tick comes the new tempo's tick length after this one.
    song.tempo = c.effectParam;
  }
}

// The effects ProTracker acts on once at a row start; the others write the
// channel's period to the card, undoing the vibrato or arpeggio before.
void RowStartEffect(ChannelState& c) {
  switch (c.effect) {
    case kSampleOffset: SampleOffset(c); break;
    case kPositionJump:
      song.songPos = uint8_t(c.effectParam - 1);
      song.breakPos = 0;
      song.jumpFlag = 1;
      break;
    case kPatternBreak: {
      uint16_t row = uint16_t(Hi(c) * 10 + Lo(c));
      song.breakPos = row > 63 ? 0 : uint8_t(row);
      song.jumpFlag = 1;
      break;
    }
    case kExtended: ExtendedEffect(c); break;
    case kSetSpeed: SetSpeed(c); break;
    case kSetVolume: c.ptVolume = c.effectParam > 64 ? 64 : c.effectParam; break;
    default: c.outPeriod = c.period; break;
  }
}

// --- the later ticks' effects ----------------------------------------------

void TickEffect(ChannelState& c) {
  if (c.effect == kArpeggio && c.effectParam == 0) {
    c.outPeriod = c.period;
    return;
  }
  switch (c.effect) {
    case kArpeggio: {
      uint8_t step = uint8_t(song.counter % 3);
      if (step == 0) {
        c.outPeriod = c.period;
      } else {
        uint16_t note = ScanNote(c.finetuneRow, c.period);
        c.outPeriod = FlatPeriod(c.finetuneRow, uint16_t(note + (step == 1 ? Hi(c) : Lo(c))));
      }
      return;
    }
    case kPortamentoUp: SlideUp(c, c.effectParam); return;
    case kPortamentoDown: SlideDown(c, c.effectParam); return;
    case kTonePortamento:
      if (c.effectParam) {
        c.portaSpeed = c.effectParam;
        c.effectParam = 0;
      }
      TonePortamentoStep(c);
      return;
    case kVibrato:
      RememberNibbles(c.vibratoCommand, c.effectParam);
      VibratoStep(c);
      return;
    case kTonePortamentoVolumeSlide:
      TonePortamentoStep(c);
      SlideVolume(c);
      return;
    case kVibratoVolumeSlide:
      VibratoStep(c);
      SlideVolume(c);
      return;
    case kExtended: ExtendedEffect(c); return;  // the card keeps its period
    default: break;
  }
  c.outPeriod = c.period;
  if (c.effect == kTremolo) Tremolo(c);
  if (c.effect == kVolumeSlide) SlideVolume(c);
}

// --- a row's notes ---------------------------------------------------------

// Sample number s: its volume and finetune at once; its play begins at its
// start, and runs to the loop's end, or, for a loop that starts at the
// sample's start, through the whole sample first.
void ProTrackerSample(ChannelState& c, uint16_t s) {
  SampleSetUp(c, s);
  const uint16_t index = uint16_t(s - 1);
  c.ptVolume = sampleTable.volume[index] > 64 ? 64 : sampleTable.volume[index];
  c.playOffset = 0;
  c.loopEnd = c.voiceMode ? uint16_t(c.loopStart + c.loopLength) : 0;
  c.playLength = c.voiceMode && c.loopStart != 0 ? c.loopEnd : sampleTable.length[index];
  // Without a note (trigger 1 from the set-up) the voice plays on; the card
  // takes up the new sample's loop when the voice passes its present end
  // (voice_update).
}

// The tone portamento's target: the cell's note in the channel's finetune,
// found by ProTracker's scan (one note lower for negative finetunes).
void SetTonePortamento(ChannelState& c) {
  uint16_t n = 0;
  while (n < kNotesPerRow && c.cellPeriod < PeriodTable[c.finetuneRow][n]) ++n;
  if (n == kNotesPerRow) n = kHighestNote;
  if ((c.finetuneRow & 8) && n > 0) --n;
  c.portaTarget = PeriodTable[c.finetuneRow][n];
  c.tonePortaUp = c.portaTarget < c.period ? 1 : 0;
  if (c.portaTarget == c.period) c.portaTarget = 0;
}

void StartNote(ChannelState& c) {
  c.period = PeriodTable[c.finetuneRow][NoteOf(c.cellPeriod)];
  // EDx starts the note later; until then the card keeps its period.
  if (c.effect == kExtended && SubCommandOf(c.effectParam) == kNoteDelay) return;
  c.outPeriod = c.period;
  if (!(c.waveControl & 0x04)) c.vibratoPos = 0;
  if (!(c.waveControl & 0x40)) c.tremoloPos = 0;
  c.trigger = kTriggerNote;
  c.startOffset = c.playOffset;
}

void PlayRow(ChannelState& c, const Cell& cell) {
  c.cellPeriod = cell.period;
  c.effect = cell.effect;
  c.effectParam = cell.param;
  if (cell.sample != 0 && cell.sample <= kSampleSlots) ProTrackerSample(c, cell.sample);
  if (cell.period != 0) {
    if (cell.effect == kExtended && SubCommandOf(cell.param) == kSetFinetune) c.finetuneRow = uint16_t(cell.param & 0x0F);
    if (cell.effect == kTonePortamento || cell.effect == kTonePortamentoVolumeSlide) {
      SetTonePortamento(c);
    } else {
      if (cell.effect == kSampleOffset) SampleOffset(c);  // before the note starts, and again below
      StartNote(c);
    }
  }
  RowStartEffect(c);
}

void NextPosition() {
  song.patternPos = song.breakPos;
  song.breakPos = 0;
  song.jumpFlag = 0;
  song.songPos = uint8_t((song.songPos + 1) & 0x7F);
  if (song.songPos >= moduleHeader.songLength) song.songPos = 0;
  song.patternPending = 1;
}

// Every channel's effects at a later tick (or a repeated row's tick 0),
// then what the card gets.
void AllChannels(bool rowStart) {
  const uint32_t rowAt = rowStart ? RowAt() : 0;
  for (uint16_t i = 0; i < module.channelCount; ++i) {
    ChannelState& c = channels[i];
    c.lastVolume = c.volume;
    if (rowStart) {
      PlayRow(c, ReadProTrackerCell(rowAt, i));
    } else {
      TickEffect(c);
    }
    if (!(c.effect == kTremolo && !rowStart)) c.volume = c.ptVolume;
    c.freqControl = FreqOf(c.outPeriod);
  }
}

}  // namespace

void ProTrackerResetSong() {
  song.songPos = 0;
  song.patternPos = 0;
  song.breakPos = 0;
  song.breakFlag = 0;
  song.jumpFlag = 0;
  song.delay = 0;
  song.delayLeft = 0;
  song.stopped = 0;
  song.counter = uint8_t(song.speed - 1);
  song.patternPending = 1;
}

void ProTrackerTick() {
  song.rowStarted = 0;
  song.patternStarted = 0;
  if (song.stopped) return;
  if (++song.counter < song.speed) {
    AllChannels(false);
    if (song.jumpFlag) NextPosition();
    return;
  }
  song.counter = 0;
  if (song.delayLeft == 0) {
    // The readers see the row playing, as the show's player shows them.
    if (song.patternPending) {
      song.patternPending = 0;
      song.patternStarted = 1;
      song.startedOrder = song.songPos;
    }
    SetOrderPos(uint16_t(song.songPos + 1));
    SetRow(uint16_t(song.patternPos + 1));
    song.rowStarted = 1;
    AllChannels(true);
  } else {
    AllChannels(false);
  }
  song.patternPos = uint8_t(song.patternPos + 1);
  if (song.delay) {
    song.delayLeft = song.delay;
    song.delay = 0;
  }
  if (song.delayLeft && --song.delayLeft) song.patternPos = uint8_t(song.patternPos - 1);
  if (song.breakFlag) {
    song.breakFlag = 0;
    song.patternPos = song.breakPos;
    song.breakPos = 0;
  }
  if (song.patternPos >= kRowsPerPattern || song.jumpFlag) NextPosition();
}

}  // namespace player
