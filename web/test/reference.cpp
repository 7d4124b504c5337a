// The headless Linux run the page is compared with: the show from DATA, its
// sound as raw 16-bit stereo (OUT/sound.s16) and the frames of the given
// retraces as raw RGB (OUT/frame-N.rgb, with OUT/frame-N.size "width height"),
// the screen as the show left it as OUT/frame-end.*, and the retraces whose
// frame differs from the one before (OUT/changes.txt: each retrace's number
// and its start in emulated ms, a line each).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"
#include "machine/vga/retrace_timing.h"
#include "platform/runtime.h"
#include "show/show.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_reference DATA OUT [RETRACE...]\n");
    return 2;
  }
  std::string out = argv[2];
  std::set<uint64_t> wanted;
  for (int i = 3; i < argc; ++i) wanted.insert(std::strtoull(argv[i], nullptr, 10));
  machine::MachineConfig config;
  config.currentDirectory = argv[1];
  config.timeLimit = machine::FromMilliseconds(300000);
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  machine::CollectingSink sink;
  pc.card.SetSink(&sink);
  bool written = true;
  auto write = [&](const std::string& name, const machine::Frame& frame) {
    std::string base = out + "/frame-" + name;
    std::ofstream(base + ".size") << frame.width << ' ' << frame.height << '\n';
    std::ofstream rgb(base + ".rgb", std::ios::binary);
    rgb.write(reinterpret_cast<const char*>(frame.rgb.data()), std::streamsize(frame.rgb.size()));
    written = written && bool(rgb);
  };
  std::ofstream changes(out + "/changes.txt");
  machine::Frame before;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
    if (wanted.count(n)) write(std::to_string(n), frame);
    if (frame == before) return;
    changes << n << '\t' << double(machine::RetraceTiming::RetraceStart(n)) * 1000.0 / machine::kPitHz << '\n';
    before = frame;
  });
  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  write("end", pc.vga.Snapshot());
  pc.card.RunUntil(pc.machine.Now());
  std::ofstream sound(out + "/sound.s16", std::ios::binary);
  sound.write(reinterpret_cast<const char*>(sink.samples.data()), std::streamsize(sink.samples.size() * 2));
  if (!sound || !written || !changes.flush()) {
    std::fprintf(stderr, "web_reference: cannot write to %s\n", out.c_str());
    return 1;
  }
  return result.exitCode;
}
