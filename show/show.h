// The show: the program's entry and exit, and the picture sequence kept in
// step with the song.
#pragma once
#include "platform/types.h"
#include "show/show_steps.h"  // the timeline's steps and the marks that report them

// The program: start-up, the main sequence, exit code 0.
void ShowMain();

// The three places of the main sequence that belong to the timeline.
void PrepareShow();
void RunShow();
void CloseShow();
