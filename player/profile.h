// The two ways of playing, one player. The default is the show's player, as
// it was written for one show's song; ProTracker 2.3's way plays any module
// as its composer heard it in the tracker. Each field below is one place
// where the show's player departs from ProTracker, kept (true) in the show's
// profile because the show and everything pinned to it depend on it, and
// let go (false) in ProTracker's. The card is driven the same way in both:
// only what the player asks of it changes.
#pragma once
#include "platform/types.h"

namespace player {

struct Profile {
  // Pitch: the show's player takes a period p for 3,579,364 / p Hz and one
  // unit of frequency control for 43 Hz (every note about 14 cents sharp of
  // ProTracker's PAL clock, 3,546,895 Hz). Kept: the show's song was tuned so.
  bool pitchFromShowClock;
  // Volume: 0..63 (64 plays as 63) through VolumeTable's curve, which makes
  // quiet notes louder than ProTracker's linear 0..64. Kept: the show's mix.
  bool volumeCurveTo63;
  // Tempo: a whole number of hertz, floor(2 x tempo / 5), on the 1 ms grid
  // of interrupts (tempo 127 plays as 125, F20 6.7 % slow); every interrupt
  // counts as a millisecond. ProTracker: a tick lasts 2.5 / tempo s exactly,
  // the new tempo from the next tick. Kept: the show's timeline.
  bool tempoInWholeHertz;
  // The row sequencer and the effects of the show's player (row_sequencer,
  // row_effects, tick_effects): F00 is passed over, EEx and E6x are not
  // played, Bxx/Dxx leave row 63 showing, vibrato moves before it is used and
  // is clamped to the finetune's range, 9xx has no memory, a sample number
  // without a note swaps at once, ECx holds the frequency, E9x waits for a
  // later tick, tremolo and E3x/E4x/E5x/E7x do nothing. ProTracker's
  // (protracker_sequencer, protracker_effects) plays them as ProTracker 2.3's
  // replay routine does. Kept: the show waits for positions it reaches so.
  bool showSequencer;
  // A loop starting at the sample's start loops at once; ProTracker plays the
  // whole sample first, then the loop. Kept: the show's samples loop so.
  bool loopsAtOnce;
  // Pans: the card's near-centre PanTable (6, 8, 8, 6, ...); ProTracker's
  // Amiga pans its channels hard left, right, right, left. Kept: the show's mix.
  bool nearCentrePans;
  // Signatures: only M.K., FLT4, 6CHN, 8CHN and OCTA; ProTracker's way also
  // reads M!K!, 4CHN, FLT8 (pattern pairs) and 1CHN to 8CHN. Kept: the show's
  // player takes any other signature for the 15-sample layout.
  bool fiveSignatures;
  // The 15-sample layout's loop start and length are taken in bytes;
  // ProTracker reads them in words, as in the 31-sample layout.
  bool fifteenSampleLoopInBytes;
};

extern Profile profile;

void UseShowProfile();
void UseProTrackerProfile();
inline bool PlayingProTracker() { return !profile.showSequencer; }

}  // namespace player
