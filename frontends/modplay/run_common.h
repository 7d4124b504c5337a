// What both ways of playing share: the machine's set-up, the program's
// command, the port trace, the outcome's message and exit code, and the
// signals that end a run early.
#pragma once
#include <atomic>
#include <string>

#include "frontends/common/text_output.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/output_shaping.h"
#include "frontends/modplay/program_session.h"
#include "machine/core/machine.h"
#include "machine/gf1/gf1.h"

namespace modplay {

// The module's folder as the DOS current directory, and its file name there.
machine::MachineConfig ConfigFor(const Options& options, std::string& dosName);
ProgramRequest RequestFor(const Options& options, const std::string& dosName);
// --mute, --gain and --stereo on a PC's card and the shaping of its output.
void ApplyListening(const Options& options, machine::Gf1& card, OutputShaping& output);
// Tells of the samples the gain clipped, if any.
void TellClipping(const Options& options, const OutputShaping& output);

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

// Why the host cannot open the module, in its words: to be asked right
// when the program could not, before the run's files are closed (a lack of
// descriptors says so then); empty when it can.
std::string WhyModuleDoesNotOpen(const Options& options);

// The exit code and one-line message for the outcome of a run. outputFailure:
// the message of an output that could not be written, empty if none;
// openFailure: WhyModuleDoesNotOpen() as the run ended, if asked.
int Finish(const Options& options, const machine::ProgramResult& program, const std::string& outputFailure,
           const std::string& openFailure = "");

// SIGINT, SIGTERM, SIGHUP and the other stop signals end a run as Ctrl-C
// does: the song stops and the files are finished. The signal's number, 0
// while none came.
extern std::atomic<int> stopSignal;
void CatchStopSignals();

}  // namespace modplay
