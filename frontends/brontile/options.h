// What the user chose on the command line: how the virtual PC runs the show.
#pragma once
#include <string>

#include "frontends/common/video_encoder.h"

struct ShowOptions {
  bool headless = false;
  std::string recordDir;   // headless: where brontile.wav, brontile.mp4, events.tsv go
  bool png = false;        // headless: every frame as recordDir/frames/NNNNNN.png
  int scale = 3;           // window: multiples of 320 × 240
  bool fullscreen = false;
  bool squarePixels = false;  // window: each pixel a square block, not the monitor's 4:3
  std::string tracePorts;  // the port trace, if wanted
  std::string frameLog;    // window: one line per frame shown, with the moment heard
  double timeLimitSeconds = 600;  // headless: emulated seconds before giving up
  int videoCrf = frontend::VideoEncoder::kDefaultCrf;  // the recording's x264 quality
};
