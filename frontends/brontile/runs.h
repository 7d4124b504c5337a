// The two ways to run the show on the virtual PC, and the exit codes of
// brontile's own. The show's own codes are 0, its runtime errors' numbers
// (2 to 12, the DOS errors, and 100, 200, 201, 203), 124 at a headless time limit and 255 after
// a Ctrl-C or a quit; brontile's stay clear of them.
#pragma once
#include <atomic>

#include "frontends/brontile/options.h"
#include "frontends/common/text_output.h"

enum ExitCode {
  kExitUsage = 64,        // a bad command line, or an output that is an input
  kExitNotAFile = 66,     // brontile.mod or brontile.dat is a FIFO or a device
  kExitNoVideo = 69,      // a complete show whose video could not be made; the WAV and events are complete
  kExitOutOfMemory = 71,  // the host ran out of memory
  kExitWriteFailed = 74,  // an output could not be written; the run stopped there
};

// Set when the user interrupts brontile (SIGINT, SIGTERM, SIGHUP): the show
// then ends as after a Ctrl-C, with the player stopped and exit code 255.
extern std::atomic<bool> interrupted;

// Headless, on the purely emulated clock; returns the exit code. trace: the
// port trace, when one was asked for.
int RunHeadless(const ShowOptions& options, frontend::TextOutput& trace);

// In a window with sound, in real time; returns the exit code, or -1 when no
// window could be opened (the caller then runs headless).
int RunWindow(const ShowOptions& options, frontend::TextOutput& trace);
