// modplay's command line.
#pragma once
#include <string>

namespace modplay {

struct Options {
  std::string module;      // host path of the module file
  std::string wav;         // render to this WAV file instead of playing
  double seconds = 0;      // 0: until the order list has played once
  double capSeconds = 600;  // the longest a song plays without --seconds
  bool rows = false;
  bool ticks = false;
  std::string tracePorts;
};

// Each returns the exit code.
int RenderWav(const Options& options);
int PlayLive(const Options& options);

}  // namespace modplay
