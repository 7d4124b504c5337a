// modplay's program inside the PC, the same on the virtual PC and on DOS:
//   MODPLAY [/F] [/T] [/R] [/X] [/O:ORDER] [/P:ROUNDS] FILE.MOD [SECONDS]
// checks that the file is a module this player plays (/F: plays it anyway,
// as the show's player would), plays the module for SECONDS of the player's millisecond clock (up to
// three decimals, 0.001 to 24,000), or without SECONDS until the order list
// has played once (at most ten minutes), stops the player and exits with 0.
// /O:ORDER starts the song at that order entry and ends it at the list's
// end; /P:ROUNDS plays the order list that many times (0: without end, 1
// by default, each round at most ten minutes); /T marks every song tick, /R writes each row start to the console as
// "ms order row"; /X plays the module as ProTracker 2.3 does (its pitch,
// volume, timing and effects) instead of as the show's player. Exit codes: 1 the module cannot be opened, 3 DOS has too
// little memory, 4 a wrong command line, 7 not a module this player plays;
// 255 after Ctrl-C.
#pragma once

namespace modplay_program {

enum ExitCode : unsigned char {
  kExitPlayed = 0,
  kExitCannotOpen = 1,
  kExitNoMemory = 3,
  kExitUsage = 4,
  kExitNotAModule = 7,
};

void ModplayMain();

}  // namespace modplay_program
