// The marks modplay's program leaves with platform::TraceMark: all that a
// front end learns of the running song. Millisecond counts are the low 16
// bits of the player's counter; marks come often enough (a row at least
// every few seconds) for a watcher to carry the high part.
#pragma once
#include "platform/types.h"

namespace modplay_program {

enum Mark : uint16_t {
  kMarkStarted = 0x4D00,  // right after PlayerStart; a: channels, b: the order entry it started at
  kMarkRow = 0x4D01,      // a row has started; a: ms, b: order << 8 | row, as GetOrder and GetRow read them
  kMarkTick = 0x4D02,     // a song tick (with /T only); a: ms; the channels' marks follow
  kMarkChannel = 0x4D10,  // + channel 0..7, after a tick; a: period, b: frequency control
  kMarkVolume = 0x4D20,   // + channel 0..7, after its kMarkChannel; a: volume, b: its voice's pan (0 left to 15 right)
  kMarkEnded = 0x4D03,    // the song is over at this tick; a: an EndReason
  kMarkPace = 0x4D04,     // at a row start where the pace changed; a: speed, b: ticks a second (tempo x 2 / 5)
};

enum EndReason : uint16_t {
  kEndOrderListPlayed = 0,  // the song came back to an order entry it had played
  kEndTimeUp = 1,           // SECONDS have passed
  kEndLongest = 2,          // without SECONDS: the longest a song plays (ten minutes)
  kEndSongStopped = 3,      // F00 in ProTracker's way of playing
};

}  // namespace modplay_program
