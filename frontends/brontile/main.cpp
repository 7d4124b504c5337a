// brontile: the show on the virtual PC. The show itself takes no command
// line and reads brontile.mod, brontile.dat and ULTRASND as it always did;
// these options only set up the PC it runs on.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_files.h"
#include "frontends/common/option_checks.h"
#include "frontends/common/process_setup.h"

std::atomic<bool> interrupted{false};

namespace {

void OnSignal(int) { interrupted = true; }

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

// The show's runtime errors 2 to 12 are DOS's errors of a file operation:
// the program's own line gives the number, this one the file and folder.
void TellUnreadableInputs(int exitCode) {
  if (exitCode < 2 || exitCode > 12) return;
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // A folder removed while the show ran has no name left to give.
  if (error) folder = "the current folder (" + error.message() + ")";
  for (const frontend::NamedFile& input : ShowInputs()) {
    std::string why = frontend::NotARegularFile(input.path);
    if (!why.empty())
      std::fprintf(stderr, "brontile: cannot open %s in %s: %s\n", input.path.c_str(), folder.c_str(), why.c_str());
  }
}

int Main(int argc, char** argv) {
  ShowOptions options;
  CLI::App app{"brontile: a ProTracker module on a Gravis UltraSound and a VGA picture show, on a virtual PC.\n"
               "Reads brontile.mod and brontile.dat from the current folder and ULTRASND from the environment."};
  app.set_version_flag("--version", "brontile " BRONTILE_VERSION);
  app.add_flag("--headless", options.headless, "render on the emulated clock alone, without a window (automatic without a display)");
  app.add_option("--record", options.recordDir,
                 "render headless, writing brontile.wav, brontile.mp4 (with ffmpeg) and events.tsv to this folder")
      ->check(frontend::NotEmpty());
  app.add_flag("--png", options.png, "with --record: also write every frame as frames/NNNNNN.png")->needs("--record");
  app.add_option("--video-crf", options.videoCrf, "with --record: the video's x264 quality, 0 to 51, lower is better (default 18)")
      ->check(frontend::WholeNumberFromTo(0, 51))
      ->needs("--record");
  app.add_option("--scale", options.scale, "window size in multiples of 320 x 240, 1 to 8")
      ->check(frontend::WholeNumberFromTo(1, 8));
  app.add_flag("--fullscreen", options.fullscreen, "fill the screen");
  app.add_flag("--square-pixels", options.squarePixels,
               "window: each pixel a square block of whole window pixels, instead of the picture at 4:3 as a VGA "
               "monitor shows it");
  app.add_option("--frame-log", options.frameLog,
                 "window: write a line for every frame shown: its retrace, its emulated time and the emulated "
                 "time being heard, in ms")
      ->check(frontend::NotEmpty())
      ->excludes(app.get_option("--headless"))
      ->excludes(app.get_option("--record"));
  app.footer("Keys in the window: P or Pause pauses and resumes; F12 saves the frame shown as brontile-NNNNNN.png "
             "in the current folder; F11 or Alt+Enter toggles full screen; + and - change the volume; Escape ends "
             "the show; Ctrl-C and Ctrl-Break reach the program.");
  app.add_option("--trace-ports", options.tracePorts, "write every port access of the virtual PC to this file; - is standard output")
      ->check(frontend::NotEmpty());
  app.add_option("--time-limit", options.timeLimitSeconds, "headless: give up after this many emulated seconds, 1 to 24,000")
      ->check(frontend::SecondsFromTo(1, frontend::kLongestRunSeconds, "1 to 24,000"));
  int parsed = frontend::ParseCommandLine(app, argc, argv, "brontile", kExitUsage, kExitWriteFailed);
  if (parsed >= 0) return parsed;

  frontend::CatchStopSignals(OnSignal);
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

  // A recording is always made headless.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool window = !options.headless && options.recordDir.empty();
  if (window && (x11 || wayland)) {
    int code = RunWindow(options, trace);
    SDL_Quit();
    if (code >= 0) {
      TellUnreadableInputs(code);
      return code;
    }
    std::fprintf(stderr, "brontile: no window could be opened on %s=%s; rendering headless to brontile-recording\n",
                 x11 ? "DISPLAY" : "WAYLAND_DISPLAY", x11 ? x11 : wayland);
  } else if (window) {
    std::fprintf(stderr, "brontile: no display (DISPLAY and WAYLAND_DISPLAY are not set); rendering headless to "
                         "brontile-recording\n");
  }
  if (window) {
    options.recordDir = "brontile-recording";
    if (!OutputsAreNotInputs(options)) return kExitUsage;
  }
  int code = RunHeadless(options, trace);
  TellUnreadableInputs(code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::ReserveStandardStreams();
  return frontend::RunMain("brontile", kExitOutOfMemory, Main, argc, argv);
}
