// The show: the program's entry and exit, and the picture sequence kept in
// step with the song.
#pragma once
#include "platform/types.h"

// The program: start-up, the main sequence, exit code 0.
void ShowMain();

// The three places of the main sequence that belong to the timeline.
void PrepareShow();
void RunShow();
void CloseShow();

// Steps of the timeline, as the show reports them with platform::TraceMark
// when each one has finished (position waits with the order and row read).
enum ShowMark : uint16_t {
  kMarkShowStep = 0x5300,  // + step number 1..19
};
