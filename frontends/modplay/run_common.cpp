#include "frontends/modplay/run_common.h"

#include <csignal>
#include <cstdio>
#include <cmath>
#include <filesystem>

#include "modplay_program/modplay_program.h"

namespace modplay {

std::atomic<int> stopSignal{0};

namespace {
void OnStopSignal(int signal) { stopSignal.store(signal); }
}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

machine::MachineConfig ConfigFor(const Options& options, std::string& dosName) {
  std::filesystem::path path(options.module);
  machine::MachineConfig config;
  config.currentDirectory = path.has_parent_path() ? path.parent_path().string() : ".";
  dosName = path.filename().string();
  return config;
}

ProgramRequest RequestFor(const Options& options, const std::string& dosName) {
  ProgramRequest request;
  request.dosName = dosName;
  request.stopAtMs = uint32_t(options.seconds * 1000.0 + 0.5);
  request.markTicks = options.ticks;
  request.force = options.force;
  request.startOrder = uint8_t(options.startOrder);
  request.rounds = options.loop ? 0 : uint8_t(options.repeat);
  return request;
}

void ApplyListening(const Options& options, machine::Gf1& card, OutputShaping& output) {
  for (int channel : options.mute) card.SetVoiceMuted(uint32_t(channel - 1), true);
  output.SetGain(std::pow(10.0, options.gainDb / 20.0));
  output.SetWidth(options.stereoPercent);
}

void TellClipping(const Options& options, const OutputShaping& output) {
  if (output.Clipped())
    std::fprintf(stderr, "modplay: %llu samples clipped at a gain of %+.1f dB\n", (unsigned long long)output.Clipped(),
                 options.gainDb);
}

bool OpenTrace(const Options& options, machine::Machine& m, frontend::TextOutput& trace) {
  if (options.tracePorts.empty()) return true;
  std::string error = trace.Open(options.tracePorts);
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: %s\n", error.c_str());
    return false;
  }
  m.Bus().SetTrace(trace.Stream());
  return true;
}

int Finish(const Options& options, const machine::ProgramResult& program, const std::string& outputFailure) {
  if (program.reason == machine::StopReason::kFault) {
    std::fprintf(stderr, "modplay: the virtual PC stopped: %s\n", program.fault.c_str());
    return kExitFault;
  }
  int signal = stopSignal.load();
  switch (program.reason == machine::StopReason::kExited ? program.exitCode : 0) {
    case modplay_program::kExitPlayed: break;
    case modplay_program::kExitCannotOpen:
      std::fprintf(stderr, "modplay: cannot open %s\n", options.module.c_str());
      return kExitCannotOpen;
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
  return signal ? 128 + signal : kExitPlayed;
}

}  // namespace modplay
