// brontile: the show on the virtual PC. The show itself takes no command
// line and reads brontile.mod, brontile.dat and ULTRASND as it always did;
// these options only set up the PC it runs on.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "frontends/brontile/runs.h"

std::atomic<bool> interrupted{false};

namespace {
void OnSignal(int) { interrupted = true; }
}  // namespace

int main(int argc, char** argv) {
  ShowOptions options;
  CLI::App app{"brontile: a ProTracker module on a Gravis UltraSound and a VGA picture show, on a virtual PC.\n"
               "Reads brontile.mod and brontile.dat from the current folder and ULTRASND from the environment."};
  app.set_version_flag("--version", "brontile " BRONTILE_VERSION);
  app.add_flag("--headless", options.headless, "render on the emulated clock alone, without a window (automatic without a display)");
  app.add_option("--record", options.recordDir, "headless: write brontile.wav, brontile.mp4 (with ffmpeg) and events.tsv to this folder");
  app.add_flag("--png", options.png, "headless: also write every frame as frames/NNNNNN.png")->needs("--record");
  app.add_option("--scale", options.scale, "window size in multiples of 320 x 240")->check(CLI::Range(1, 8));
  app.add_flag("--fullscreen", options.fullscreen, "fill the screen");
  app.add_option("--trace-ports", options.tracePorts, "write every port access of the virtual PC to this file");
  app.add_option("--time-limit", options.timeLimitSeconds, "headless: give up after this many emulated seconds")
      ->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!options.headless && display) {
    int code = RunWindow(options);
    SDL_Quit();
    if (code >= 0) return code;
    std::fprintf(stderr, "brontile: no window could be opened; rendering headless\n");
  }
  if (!options.headless && options.recordDir.empty()) options.recordDir = "brontile-recording";
  return RunHeadless(options);
}
