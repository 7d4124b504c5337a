#include "frontends/modplay/run_common.h"

#include <csignal>
#include <filesystem>

namespace modplay {

std::atomic<bool> interrupted{false};

namespace {
void OnInterrupt(int) { interrupted.store(true); }
}  // namespace

void CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }

machine::MachineConfig ConfigFor(const Options& options, std::string& dosName) {
  std::filesystem::path path(options.module);
  machine::MachineConfig config;
  config.currentDirectory = path.has_parent_path() ? path.parent_path().string() : ".";
  dosName = path.filename().string();
  return config;
}

WatchOptions WatchFor(const Options& options) {
  WatchOptions watch;
  watch.rows = options.rows;
  watch.ticks = options.ticks;
  watch.stopAtMs = uint32_t(options.seconds * 1000.0 + 0.5);
  watch.capMs = options.seconds > 0 ? 0 : uint32_t(options.capSeconds * 1000.0 + 0.5);
  return watch;
}

bool OpenTrace(const Options& options, machine::Machine& m, std::unique_ptr<std::FILE, int (*)(std::FILE*)>& file) {
  if (options.tracePorts.empty()) return true;
  file.reset(std::fopen(options.tracePorts.c_str(), "w"));
  if (!file) {
    std::fprintf(stderr, "modplay: cannot write %s\n", options.tracePorts.c_str());
    return false;
  }
  m.Bus().SetTrace(file.get());
  return true;
}

int Finish(const Options& options, const machine::ProgramResult& program, const DriverResult& driver,
           bool wasInterrupted) {
  if (program.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "modplay: the virtual PC stopped: %s\n", program.fault.c_str());
    return 4;
  }
  switch (driver.loadResult) {
    case 0: break;
    case 1:
      std::fprintf(stderr, "modplay: cannot open %s\n", options.module.c_str());
      return 1;
    case 3:
      std::fprintf(stderr, "modplay: %s needs more memory than DOS has free\n", options.module.c_str());
      return 3;
    default:
      std::fprintf(stderr, "modplay: %s could not be loaded (result %u)\n", options.module.c_str(),
                   unsigned(driver.loadResult));
      return 1;
  }
  return wasInterrupted ? 130 : 0;
}

}  // namespace modplay
