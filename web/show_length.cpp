// Writes the show's length for the page's progress bar: the show from DATA,
// headless, to its end; OUT gets {"showMs": emulated milliseconds}.
#include <cstdio>
#include <fstream>

#include "machine/pc/standard_pc.h"
#include "platform/runtime.h"
#include "show/show.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: show_length DATA OUT.json\n");
    return 2;
  }
  machine::MachineConfig config;
  config.currentDirectory = argv[1];
  config.timeLimit = machine::FromMilliseconds(600000);
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  if (result.exitCode != 0) {
    std::fprintf(stderr, "show_length: the show ended with exit code %d\n", result.exitCode);
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "{\"showMs\": " << double(pc.machine.Now()) * 1000.0 / machine::kPitHz << "}\n";
  if (!out.flush()) {
    std::fprintf(stderr, "show_length: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
