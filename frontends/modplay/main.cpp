// modplay: plays a ProTracker module through the module player and the GF1
// card on the virtual PC, live through the sound device or into a WAV file.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frontends/modplay/options.h"

int main(int argc, char** argv) {
  modplay::Options options;
  CLI::App app{"modplay: plays a ProTracker module (M.K., FLT4, 6CHN, 8CHN, OCTA or 15 samples) the way the\n"
               "GF1 player plays it, on the virtual PC: live through the sound device, or into a WAV file."};
  app.set_version_flag("--version", "modplay " BRONTILE_VERSION);
  app.add_option("module", options.module, "the module file")->required();
  app.add_option("--wav", options.wav, "render to this WAV file (44,100 Hz stereo 16-bit) as fast as possible");
  app.add_option("--seconds", options.seconds,
                 "play this many seconds (default: until the order list has played once, at most 10 minutes)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--rows", options.rows, "print each row start as: ms order row");
  app.add_flag("--ticks", options.ticks, "print each song tick as: ms, then period freqControl volume per channel");
  app.add_option("--trace-ports", options.tracePorts, "write every port access of the virtual PC to this file");
  CLI11_PARSE(app, argc, argv);
  if (std::filesystem::path(options.module).filename().string().size() > 254) {
    std::fprintf(stderr, "modplay: the file name is longer than 254 characters\n");
    return 2;
  }
  // Live play opens the sound device first; a module that cannot even be
  // opened is better told before that.
  if (options.wav.empty() && !std::ifstream(options.module, std::ios::binary)) {
    std::fprintf(stderr, "modplay: cannot open %s\n", options.module.c_str());
    return 1;
  }
  int code = options.wav.empty() ? modplay::PlayLive(options) : modplay::RenderWav(options);
  SDL_Quit();
  return code;
}
