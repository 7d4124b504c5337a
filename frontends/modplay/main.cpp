// modplay: plays a ProTracker module through the module player and the GF1
// card on the virtual PC, live through the sound device or into a WAV file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "frontends/common/file_checks.h"
#include "frontends/common/option_checks.h"
#include "frontends/common/output_file.h"
#include "frontends/common/process_setup.h"
#include "frontends/common/sdl_audio.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/run_common.h"

namespace {

// Why the module cannot be played as named, or empty: the program opens it
// through DOS, which reads a backslash as a folder separator, and without
// waiting on a FIFO.
std::string CannotOpenModule(const std::string& module) {
  std::string name = std::filesystem::path(module).filename().string();
  if (name.size() > 254) return "the file name is longer than 254 characters";
  if (name.find('\\') != std::string::npos) return "DOS reads the backslash in its name as a folder separator";
  return frontend::NotARegularFile(module);
}

// The files the run will write; "-" is standard output, where rows and
// ticks go.
std::vector<frontend::NamedFile> Outputs(const modplay::Options& options) {
  std::vector<frontend::NamedFile> outputs;
  if (!options.wav.empty()) outputs.push_back({"--wav", options.wav});
  if (!options.tracePorts.empty()) outputs.push_back({"--trace-ports", options.tracePorts});
  if (options.rows || options.ticks) outputs.push_back({options.rows ? "--rows" : "--ticks", "-"});
  return outputs;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::ReserveStandardStreams();
  modplay::Options options;
  CLI::App app{"modplay: plays a ProTracker module (M.K., FLT4, 6CHN, 8CHN, OCTA or 15 samples) the way the\n"
               "GF1 player plays it, on the virtual PC: live through the sound device, or into a WAV file."};
  app.set_version_flag("--version", "modplay " BRONTILE_VERSION);
  app.add_option("module", options.module, "the module file")->required();
  app.add_option("--wav", options.wav,
                 "render to this WAV file (44,100 Hz stereo 16-bit) as fast as possible; - is standard output, "
                 "when that is a file")
      ->check(frontend::NotEmpty());
  app.add_option("--seconds", options.seconds,
                 "play this many seconds of the player's 1,000.15 Hz timer, 0.001 to 24,000 (default: until the "
                 "order list has played once, at most 10 minutes)")
      ->check(frontend::SecondsFromTo(0.001, frontend::kLongestRunSeconds, "0.001 to 24,000"));
  app.add_flag("--rows", options.rows, "print each row start as: ms order row");
  app.add_flag("--ticks", options.ticks, "print each song tick as: ms, then period freqControl volume per channel");
  app.add_option("--trace-ports", options.tracePorts,
                 "write every port access of the virtual PC to this file; - is standard output")
      ->check(frontend::NotEmpty());
  int parsed =
      frontend::ParseCommandLine(app, argc, argv, "modplay", modplay::kExitUsage, modplay::kExitWriteFailed);
  if (parsed >= 0) return parsed;

  // Told before the sound device is looked for.
  std::string why = CannotOpenModule(options.module);
  if (!why.empty()) {
    std::fprintf(stderr, "modplay: cannot open %s: %s\n", options.module.c_str(), why.c_str());
    return modplay::kExitCannotOpen;
  }
  std::vector<frontend::NamedFile> outputs = Outputs(options);
  std::string clash = frontend::OutputClash({{"the module", options.module}}, outputs);
  if (clash.empty() && !options.wav.empty() && !frontend::StandardOutputCannotSeek(options.wav).empty())
    clash = "--wav -: " + frontend::StandardOutputCannotSeek(options.wav);
  if (!clash.empty()) {
    std::fprintf(stderr, "modplay: %s\n", clash.c_str());
    return modplay::kExitUsage;
  }

  modplay::CatchStopSignals();
  int code = options.wav.empty() ? modplay::PlayLive(options) : modplay::RenderWav(options);
  frontend::QuitSdl();
  return code;
}
