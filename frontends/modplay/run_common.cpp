/*
 * Holds what the ways of running a module share, from options to exit code. ConfigFor and
 * RequestFor turn the options into a machine and a program request, and ApplyListening sets the
 * card and the output shaping. RunOutputs opens the port trace and the row lines before a run and
 * closes them after it. Finish then words the run's end and picks the exit code, reading
 * stopSignal, which the signal handler sets.
 */
#include "frontends/modplay/run_common.h"

#include <csignal>
#include <cstdio>
#include <cmath>
#include <filesystem>

#include "frontends/common/file_checks.h"
#include "frontends/common/process_setup.h"
#include "modplay_program/modplay_program.h"

namespace modplay {

// Atomic because a signal handler writes it while the run reads it; 0 means no signal came.
std::atomic<int> stopSignal{0};

namespace {
void OnStopSignal(int signal) { stopSignal.store(signal); }
}  // namespace

void CatchStopSignals() { frontend::CatchStopSignals(OnStopSignal); }

machine::MachineConfig ConfigFor(const Options& options, std::string& dosName) {
  std::filesystem::path path(options.module);
  machine::MachineConfig config;
  // mods/a.mod gives the directory mods and the name a.mod; a bare name gives the current
  // directory.
  config.currentDirectory = path.has_parent_path() ? path.parent_path().string() : ".";
  dosName = path.filename().string();
  return config;
}

ProgramRequest RequestFor(const Options& options, const std::string& dosName) {
  ProgramRequest request;
  request.dosName = dosName;
  // Rounded to the nearest millisecond: 2.0006 seconds gives 2001. 0 stays 0, which means no time
  // limit.
  request.stopAtMs = uint32_t(options.seconds * 1000.0 + 0.5);
  request.markTicks = options.ticks;
  request.force = options.force;
  request.protracker = options.protracker;
  request.startOrder = uint8_t(options.startOrder);
  // 0 rounds means without end, so --loop overrides --repeat.
  request.rounds = options.loop ? 0 : uint8_t(options.repeat);
  return request;
}

void ApplyListening(const Options& options, machine::Gf1& card, OutputShaping& output) {
  // Channels count from 1 and the card's voices from 0.
  for (int channel : options.mute) card.SetVoiceMuted(uint32_t(channel - 1), true);
  // Decibels of amplitude: -20 dB is a factor of 0.1. 0 dB is exactly 1, which at 100 percent
  // width lets OutputShaping pass the samples on unchanged.
  output.SetGain(std::pow(10.0, options.gainDb / 20.0));
  output.SetWidth(options.stereoPercent);
}

void TellClipping(const Options&, const OutputShaping& output) {
  // Both gains are 0 until a sample clips, and 0 has no logarithm to print.
  if (!output.Clipped()) return;
  double lowest = 20 * std::log10(output.LowestClippingGain()), highest = 20 * std::log10(output.HighestClippingGain());
  char gain[64];
  // Compared in tenths, as printed, so 6.01 and 6.04 dB read as one gain and not as a range from
  // +6.0 to +6.0.
  if (std::lround(lowest * 10) == std::lround(highest * 10))
    std::snprintf(gain, sizeof gain, "a gain of %+.1f dB", highest);
  else
    std::snprintf(gain, sizeof gain, "gains of %+.1f to %+.1f dB", lowest, highest);
  std::fprintf(stderr, "modplay: %llu samples clipped at %s\n", (unsigned long long)output.Clipped(), gain);
}

bool RunOutputs::Open(const Options& options, machine::Machine& m) {
  std::string error;
  if (!options.tracePorts.empty()) error = trace.Open(options.tracePorts);
  // Line by line: a live run's rows reach a reader as they are played, and
  // a reader that has gone or a full disk stops the run at its first line.
  if (error.empty() && (options.rows || options.ticks)) error = lines.Open("-", true);
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: %s\n", error.c_str());
    return false;
  }
  if (trace.Stream()) m.Bus().SetTrace(trace.Stream());
  return true;
}

std::string RunOutputs::Failure() const {
  std::string failure = trace.Failure();
  return failure.empty() ? lines.Failure() : failure;
}

std::string RunOutputs::Close(machine::Machine& m) {
  // The bus lets go of the stream before the trace closes it.
  m.Bus().SetTrace(nullptr);
  std::string traceFailure = trace.Close(), linesFailure = lines.Close();
  return traceFailure.empty() ? linesFailure : traceFailure;
}

std::string WhyModuleDoesNotOpen(const Options& options) { return frontend::NotARegularFile(options.module); }

int Finish(const Options& options, const machine::ProgramResult& program, const std::string& outputFailure,
           const std::string& openFailure) {
  // A fault comes before everything else, even a stop signal or a failed output.
  if (program.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "modplay: the virtual PC stopped: %s\n", program.fault.c_str());
    return kExitFault;
  }
  int signal = stopSignal.load();
  // The exit code counts only if the program ended by itself; any other end goes in as 0.
  switch (program.reason == machine::StopReason::kExited ? program.exitCode : 0) {
    case modplay_program::kExitPlayed: break;
    case modplay_program::kExitCannotOpen: {
      // The program knows only that DOS refused; the host's own open says why.
      std::string why = openFailure.empty() ? WhyModuleDoesNotOpen(options) : openFailure;
      if (why.empty()) why = "the virtual PC's DOS could not open it";
      std::fprintf(stderr, "modplay: cannot open %s: %s\n", options.module.c_str(), why.c_str());
      return kExitCannotOpen;
    }
    case modplay_program::kExitNoMemory:
      std::fprintf(stderr, "modplay: %s needs more memory than DOS has free\n", options.module.c_str());
      return kExitNoMemory;
    case modplay_program::kExitNotAModule:
      std::fprintf(stderr, "modplay: %s is not a module this player plays\n", options.module.c_str());
      return kExitNotAModule;
    default:
      std::fprintf(stderr, "modplay: the program in the virtual PC ended with exit code %d\n", program.exitCode);
      return kExitFault;
  }
  if (!outputFailure.empty()) {
    std::fprintf(stderr, "modplay: %s; the run stopped there\n", outputFailure.c_str());
    return kExitWriteFailed;
  }
  // Reached only when nothing failed, so a failed write hides a signal. SIGTERM, 15, gives 143.
  return signal ? 128 + signal : kExitPlayed;
}

}  // namespace modplay
