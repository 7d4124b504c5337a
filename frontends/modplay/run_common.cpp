#include "frontends/modplay/run_common.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "frontends/common/process_setup.h"

namespace modplay {

std::atomic<int> stopSignal{0};

namespace {
void OnStopSignal(int signal) { stopSignal.store(signal); }
}  // namespace

void CatchStopSignals() { frontend::CatchStopSignals(OnStopSignal); }

machine::MachineConfig ConfigFor(const Options& options, std::string& dosName) {
  std::filesystem::path path(options.module);
  machine::MachineConfig config;
  config.currentDirectory = path.has_parent_path() ? path.parent_path().string() : ".";
  dosName = path.filename().string();
  return config;
}

WatchOptions WatchFor(const Options& options, std::FILE* lines) {
  WatchOptions watch;
  watch.out = lines;
  watch.rows = options.rows;
  watch.ticks = options.ticks;
  watch.stopAtMs = uint32_t(options.seconds * 1000.0 + 0.5);
  watch.capMs = options.seconds > 0 ? 0 : uint32_t(options.capSeconds * 1000.0 + 0.5);
  return watch;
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
  m.Bus().SetTrace(nullptr);
  std::string traceFailure = trace.Close(), linesFailure = lines.Close();
  return traceFailure.empty() ? linesFailure : traceFailure;
}

int Finish(const Options& options, const machine::ProgramResult& program, const DriverResult& driver,
           const std::string& outputFailure) {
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
  return signal ? 128 + signal : kExitPlayed;
}

}  // namespace modplay
