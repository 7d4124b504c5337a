/*
 * Turns the options into the machine's and the watch's settings, and a finished run into a message
 * and an exit code. A signal handler only leaves its number in stopSignal; the run's stop
 * condition polls it, and Finish() reads it last.
 */
#include "frontends/modplay/run_common.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace modplay {

std::atomic<int> stopSignal{0};

namespace {
void OnStopSignal(int signal) { stopSignal.store(signal); }
}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls that can be restarted carry on instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

machine::MachineConfig ConfigFor(const Options& options, std::string& dosName) {
  std::filesystem::path path(options.module);
  machine::MachineConfig config;
  // "songs/a.mod" gives the folder "songs" and the name "a.mod"; a bare "a.mod" gives ".".
  config.currentDirectory = path.has_parent_path() ? path.parent_path().string() : ".";
  dosName = path.filename().string();
  return config;
}

WatchOptions WatchFor(const Options& options) {
  WatchOptions watch;
  watch.rows = options.rows;
  watch.ticks = options.ticks;
  // Rounds to the nearest millisecond: 1.2345 s gives 1235 or 1234, as the double falls. The
  // default 0 stays 0, which means no fixed stop.
  watch.stopAtMs = uint32_t(options.seconds * 1000.0 + 0.5);
  // An explicit length switches the cap off. Otherwise the default 600 s gives 600,000 ms.
  watch.capMs = options.seconds > 0 ? 0 : uint32_t(options.capSeconds * 1000.0 + 0.5);
  return watch;
}

bool OpenTrace(const Options& options, machine::Machine& m, frontend::TextOutput& trace) {
  if (options.tracePorts.empty()) return true;
  std::string error = trace.Open(options.tracePorts);
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: %s\n", error.c_str());
    return false;
  }
  // The bus keeps using this stream, so callers take it off the bus before they close the trace.
  m.Bus().SetTrace(trace.Stream());
  return true;
}

int Finish(const Options& options, const machine::ProgramResult& program, const DriverResult& driver,
           const std::string& outputFailure) {
  // A fault comes first, since loadResult may still be its initial 0 when the machine stopped
  // before the load ended.
  if (program.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "modplay: the virtual PC stopped: %s\n", program.fault.c_str());
    return kExitFault;
  }
  switch (driver.loadResult) {
    case 0: break;
    case 1:
      std::fprintf(stderr, "modplay: cannot open %s\n", options.module.c_str());
      return kExitCannotOpen;
    case 3:
      std::fprintf(stderr, "modplay: %s needs more memory than DOS has free\n", options.module.c_str());
      return kExitNoMemory;
    default:
      std::fprintf(stderr, "modplay: %s could not be loaded (result %u)\n", options.module.c_str(),
                   unsigned(driver.loadResult));
      return kExitCannotOpen;
  }
  if (!outputFailure.empty()) {
    std::fprintf(stderr, "modplay: %s; the run stopped there\n", outputFailure.c_str());
    return kExitWriteFailed;
  }
  int signal = stopSignal.load();
  // SIGINT, number 2, gives 130. Failures above take precedence over the signal.
  return signal ? 128 + signal : kExitPlayed;
}

}  // namespace modplay
