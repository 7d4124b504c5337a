// modplay's command tail, as the program reads it from its PSP.
#pragma once
#include "platform/types.h"

namespace modplay_program {

struct CommandLine {
  char file[128];      // zero-terminated
  uint32_t stopAtMs;   // 0: until the order list has played once
  uint8_t startOrder;  // /O:n
  uint8_t rounds;      // /P:n, times the order list plays; 0 without end
  bool force;          // /F
  bool markTicks;      // /T
  bool printRows;      // /R
  bool protracker;     // /X: ProTracker 2.3's way of playing
};

// False when the tail is not FILE with its switches and an optional SECONDS.
bool ReadCommandLine(CommandLine& line);

}  // namespace modplay_program
