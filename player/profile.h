// The two ways of playing, one player. The default is the show's player, as
// it was written for one show's song; ProTracker 2.3's way plays any module
// as its composer heard it in the tracker. Both run the same code: the same
// cell decode, sample and note set-up, effect tables and voice passes. Each
// field below is one place where the show's player departs from ProTracker,
// tested where it acts; it is kept (true) in the show's profile because the
// show and everything pinned to it depend on it, and let go (false) in
// ProTracker's. The card is driven the same way in both: only what the
// player asks of it changes.
#pragma once
#include "platform/types.h"

namespace player {

struct Profile {
  // Which of the two this is, for saying so (modplay's tick marks show the
  // period the card plays in ProTracker's way); never a switch of its own.
  bool proTracker;

  // --- pitch, volume and time -------------------------------------------------
  // A period p plays at 3,579,364 / p Hz, one unit of frequency control
  // taken for 43 Hz: every note about 14 cents sharp of ProTracker's PAL
  // clock (3,546,895 Hz). Kept: the show's song was tuned so.
  bool pitchFromShowClock;
  // Volumes run 0..63 (64 plays as 63) through VolumeTable's curve, which
  // makes quiet notes louder than ProTracker's linear 0..64. Kept: the mix.
  bool volumeCurveTo63;
  // The tempo is a whole number of hertz, floor(2 x tempo / 5), on the 1 ms
  // grid of interrupts (tempo 127 plays as 125, F20 6.7 % slow), and every
  // interrupt counts as a millisecond. ProTracker: a tick lasts 2.5 / tempo
  // s, the new tempo from the next tick. Kept: the show's timeline.
  bool tempoInWholeHertz;

  // --- formats ------------------------------------------------------------------
  // Only M.K., FLT4, 6CHN, 8CHN and OCTA; ProTracker's way also reads M!K!,
  // 4CHN, FLT8 (pattern pairs) and 1CHN to 8CHN. Kept: the show's player
  // takes any other signature for the 15-sample layout.
  bool fiveSignatures;
  // The 15-sample layout's loop start and length are taken in bytes;
  // ProTracker reads them in words, as in the 31-sample layout.
  bool fifteenSampleLoopInBytes;
  // Pans from the card's near-centre PanTable (6, 8, 8, 6, ...); the Amiga
  // pans its channels hard left, right, right, left. Kept: the show's mix.
  bool nearCentrePans;

  // --- the song's position ------------------------------------------------------
  // F00 is passed over; ProTracker stops the song. Kept: the show's song
  // has no end.
  bool speedZeroIgnored;
  // EEx is passed over; ProTracker repeats the row's tick 0 x times without
  // reading its cells again. Kept: the show's timeline.
  bool patternDelayIgnored;
  // E6x is passed over; ProTracker loops rows per channel (E60 marks the
  // row, E6x plays back to it x times, the count kept across patterns).
  bool patternLoopIgnored;
  // During a row holding Bxx or Dxx, GetRow reports 63 and, after Bxx,
  // GetOrder the jump's target less one; ProTracker's way reports the row
  // playing. Kept: the show waits for the positions it reaches so.
  bool jumpShowsRow63;
  // Dxx past row 63 breaks to row 63 of the next pattern; ProTracker's to
  // row 0. Kept: the show's timeline.
  bool breakPastRow63PlaysRow63;
  // Bxx keeps the row an earlier channel's Dxx chose; ProTracker's Bxx
  // starts its pattern at row 0 unless a later channel breaks.
  bool jumpKeepsBreakRow;
  // An order position at or past the list's end (or its 128 entries) leads
  // to the restart position (0 if it is 120 or more); ProTracker wraps
  // positions at 128 and goes back to the first order entry.
  bool orderEndGoesToRestart;

  // --- pitch effects ------------------------------------------------------------
  // At a row start, effects 7 and up but ECx and EDx put the period's own
  // frequency back, while 0 to 6 keep what the row before left (a
  // vibrato's last swing); later ticks never do. ProTracker writes the
  // note's period on every tick of an effect that plays no pitch of its
  // own, but at the row start of 9xx, Bxx, Cxx, Dxx, Exx and Fxx and on
  // the later ticks of Exx. Kept: the pinned pitch traces.
  bool pitchRefreshByEffectNumber;
  // 1xx, 2xx, E1x and E2x stop at the smallest and largest period of the
  // sample's finetune row; ProTracker's at 113 and 856 for every finetune.
  bool slidesHeldInTheRow;
  // Arpeggio notes are found through the finetune-0 note index and held at
  // B-3; ProTracker scans the channel's finetune row for the note and reads
  // on past B-3 (a silent word, then the next finetune's lowest notes).
  bool arpeggioHeldAtB3;
  // The vibrato's position moves before it is used (a tick early)...
  bool vibratoMovesFirst;
  // ... its first half cycle raises the pitch (ProTracker's lowers it) ...
  bool vibratoMirrored;
  // ... and the swing is held inside the finetune row's periods.
  bool vibratoHeldInTheRow;
  // The vibrato's half wave is 255 x sin, rounded; ProTracker's truncated.
  bool sineRounded;
  // Every note is the tone portamento's target (found through the
  // finetune-0 note index); reached, it stays, so a later 3xx without a note
  // slides back to it, in whichever direction the period lies. ProTracker
  // sets the target only from a note under 3xx or 5xy, by scanning the
  // finetune row (one note lower for negative finetunes), keeps the
  // direction it found, and clears the target once reached.
  bool portamentoTargetKept;
  // E3x (glissando) is passed over.
  bool glissandoIgnored;
  // E4x and E7x (vibrato and tremolo waveforms) are passed over: sine waves
  // that restart with every note.
  bool waveformsIgnored;
  // E5x (a note's finetune) is passed over.
  bool finetuneCommandIgnored;

  // --- volume effects -----------------------------------------------------------
  // 5xy and 6xy slide the volume by x - y; ProTracker's, as Axy, by x if it
  // is not 0 and else by -y.
  bool combinedSlidesSubtract;
  // 7xy (tremolo) is passed over.
  bool tremoloIgnored;
  // ECx stops the voice's frequency at later tick x, holding it still at its
  // level (EC0 does nothing); ProTracker sets the volume to 0 at tick x.
  bool noteCutStopsTheVoice;

  // --- notes and samples --------------------------------------------------------
  // 3xx and 4xy take their remembered speed and depth at the row start;
  // ProTracker on the row's first later tick (a row at speed 1 leaves them).
  bool memoryAtRowStart;
  // 9xx moves the start of its own row's note only (held inside the
  // sample), and on a row without a note moves the playing voice.
  // ProTracker remembers the offset, adds it to where the sample's play
  // begins (twice on a note: before its start and after), for this and the
  // later notes of the sample, and past the play's end leaves one word.
  bool offsetWithoutMemory;
  // E9x acts on later ticks only; ProTracker retriggers at tick 0 as well
  // when the row has no note.
  bool retriggerOnLaterTicksOnly;
  // EDx holds back the whole set-up of the row's note, sample change
  // included, and starts the target at tick x with a new vibrato; EDx
  // without a note starts the channel's last note again. ProTracker takes
  // the note's period and sample at the row start and restarts it at tick x,
  // only when the row has a note.
  bool noteDelayHoldsTheSetUp;
  // A sample number without a note moves the playing voice into the new
  // sample at once, at the place it had reached; ProTracker's voice plays
  // on, and the new sample's loop (or silence) takes over at its end.
  bool sampleSwapsAtOnce;
  // A loop from the sample's start loops at once; ProTracker plays the
  // whole sample first, then the loop.
  bool loopsAtOnce;
  // A note of the sample that played before leaves the voice's end and loop
  // as they are; ProTracker writes them for every note (9xx moves them).
  bool endAndLoopOnlyForANewSample;
};

inline constexpr Profile kShowProfile = {
    .proTracker = false,
    .pitchFromShowClock = true,
    .volumeCurveTo63 = true,
    .tempoInWholeHertz = true,
    .fiveSignatures = true,
    .fifteenSampleLoopInBytes = true,
    .nearCentrePans = true,
    .speedZeroIgnored = true,
    .patternDelayIgnored = true,
    .patternLoopIgnored = true,
    .jumpShowsRow63 = true,
    .breakPastRow63PlaysRow63 = true,
    .jumpKeepsBreakRow = true,
    .orderEndGoesToRestart = true,
    .pitchRefreshByEffectNumber = true,
    .slidesHeldInTheRow = true,
    .arpeggioHeldAtB3 = true,
    .vibratoMovesFirst = true,
    .vibratoMirrored = true,
    .vibratoHeldInTheRow = true,
    .sineRounded = true,
    .portamentoTargetKept = true,
    .glissandoIgnored = true,
    .waveformsIgnored = true,
    .finetuneCommandIgnored = true,
    .combinedSlidesSubtract = true,
    .tremoloIgnored = true,
    .noteCutStopsTheVoice = true,
    .memoryAtRowStart = true,
    .offsetWithoutMemory = true,
    .retriggerOnLaterTicksOnly = true,
    .noteDelayHoldsTheSetUp = true,
    .sampleSwapsAtOnce = true,
    .loopsAtOnce = true,
    .endAndLoopOnlyForANewSample = true,
};

// Every departure let go.
constexpr Profile MakeProTrackerProfile() {
  Profile p{};
  p.proTracker = true;
  return p;
}
inline constexpr Profile kProTrackerProfile = MakeProTrackerProfile();

extern Profile profile;
inline void UseShowProfile() { profile = kShowProfile; }
inline void UseProTrackerProfile() { profile = kProTrackerProfile; }

inline bool PlayingProTracker() { return profile.proTracker; }

}  // namespace player
