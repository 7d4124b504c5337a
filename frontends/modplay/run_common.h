// What both ways of playing share: the machine's set-up, the watch, the
// port trace, the outcome's message and exit code, and the signals that
// end a run early.
#pragma once
#include <atomic>
#include <string>

#include "frontends/common/text_output.h"
#include "frontends/modplay/driver.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/song_watch.h"
#include "machine/core/machine.h"

namespace modplay {

// The module's folder as the DOS current directory, and its file name there.
machine::MachineConfig ConfigFor(const Options& options, std::string& dosName);
// lines: where rows and ticks go.
WatchOptions WatchFor(const Options& options, std::FILE* lines = stdout);

// The text a run writes besides its sound: the port trace, and the rows or
// ticks on standard output.
struct RunOutputs {
  frontend::TextOutput trace;
  frontend::TextOutput lines;
  // Opens those asked for; false with a message if one cannot be.
  bool Open(const Options& options, machine::Machine& m);
  // The first failed write's message, empty while none failed.
  std::string Failure() const;
  std::string Close(machine::Machine& m);
};

// The exit code and one-line message for the outcome of a run. outputFailure:
// the message of an output that could not be written, empty if none.
int Finish(const Options& options, const machine::ProgramResult& program, const DriverResult& driver,
           const std::string& outputFailure);

// SIGINT, SIGTERM, SIGHUP and the other stop signals end a run as Ctrl-C
// does: the song stops and the files are finished. The signal's number, 0 while none came.
extern std::atomic<int> stopSignal;
void CatchStopSignals();

}  // namespace modplay
