// brontile: the show on the virtual PC. The show itself takes no command
// line and reads brontile.mod, brontile.dat and ULTRASND as it always did;
// these options only set up the PC it runs on.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_files.h"
#include "frontends/common/option_checks.h"

std::atomic<bool> interrupted{false};

namespace {

void OnSignal(int) { interrupted = true; }

void CatchSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // An encoder that stops early must not end brontile: the write fails instead.
  std::signal(SIGPIPE, SIG_IGN);
}

// A FIFO or a device as an input would block the show's read forever. A
// missing input, or a folder (which DOS refuses to open), is the show's to
// handle, as on DOS.
bool InputsAreFiles() {
  for (const frontend::NamedFile& input : ShowInputs()) {
    struct stat st;
    if (stat(input.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    std::string why = frontend::NotARegularFile(input.path);
    if (why.empty()) continue;
    std::fprintf(stderr, "brontile: cannot read %s: %s\n", input.path.c_str(), why.c_str());
    return false;
  }
  return true;
}

bool OutputsAreNotInputs(const ShowOptions& options) {
  std::string clash = frontend::OutputClash(ShowInputs(), ShowOutputs(options));
  if (clash.empty()) return true;
  std::fprintf(stderr, "brontile: %s\n", clash.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ShowOptions options;
  CLI::App app{"brontile: a ProTracker module on a Gravis UltraSound and a VGA picture show, on a virtual PC.\n"
               "Reads brontile.mod and brontile.dat from the current folder and ULTRASND from the environment."};
  app.set_version_flag("--version", "brontile " BRONTILE_VERSION);
  app.add_flag("--headless", options.headless, "render on the emulated clock alone, without a window (automatic without a display)");
  app.add_option("--record", options.recordDir, "headless: write brontile.wav, brontile.mp4 (with ffmpeg) and events.tsv to this folder")
      ->check(frontend::NotEmpty());
  app.add_flag("--png", options.png, "headless: also write every frame as frames/NNNNNN.png")->needs("--record");
  app.add_option("--scale", options.scale, "window size in multiples of 320 x 240")->check(CLI::Range(1, 8));
  app.add_flag("--fullscreen", options.fullscreen, "fill the screen");
  app.add_option("--frame-log", options.frameLog,
                 "window: write a line for every frame shown: its retrace, its emulated time and the emulated "
                 "time being heard, in ms")
      ->check(frontend::NotEmpty());
  app.footer("Keys in the window: P or Pause pauses and resumes; F12 saves the frame shown as brontile-NNNNNN.png "
             "in the current folder; F11 or Alt+Enter toggles full screen; + and - change the volume; Escape ends "
             "the show; Ctrl-C and Ctrl-Break reach the program.");
  app.add_option("--trace-ports", options.tracePorts, "write every port access of the virtual PC to this file")
      ->check(frontend::NotEmpty());
  app.add_option("--time-limit", options.timeLimitSeconds, "headless: give up after this many emulated seconds, 1 to 24,000")
      ->check(frontend::SecondsFromTo(1, frontend::kLongestRunSeconds, "1 to 24,000"));
  int parsed = frontend::ParseCommandLine(app, argc, argv, kExitUsage);
  if (parsed >= 0) return parsed;

  CatchSignals();
  if (!InputsAreFiles()) return kExitNotAFile;
  if (!OutputsAreNotInputs(options)) return kExitUsage;
  frontend::TextOutput trace;
  if (!options.tracePorts.empty()) {
    std::string error = trace.Open(options.tracePorts);
    if (!error.empty()) {
      std::fprintf(stderr, "brontile: %s\n", error.c_str());
      return kExitWriteFailed;
    }
  }

  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!options.headless && (x11 || wayland)) {
    int code = RunWindow(options, trace);
    SDL_Quit();
    if (code >= 0) return code;
    std::fprintf(stderr, "brontile: no window could be opened on %s=%s; rendering headless\n",
                 x11 ? "DISPLAY" : "WAYLAND_DISPLAY", x11 ? x11 : wayland);
  }
  if (!options.headless && options.recordDir.empty()) {
    options.recordDir = "brontile-recording";
    if (!OutputsAreNotInputs(options)) return kExitUsage;
  }
  return RunHeadless(options, trace);
}
