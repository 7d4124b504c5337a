// modgen: composes the show's song and writes it as a ProTracker module.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/modgen/instruments.h"
#include "tools/modgen/module.h"
#include "tools/modgen/song.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the show's module, brontile.mod"};
  std::string output;
  app.add_option("output", output, "module file to write")->required();
  CLI11_PARSE(app, argc, argv);

  try {
    modgen::NoteUsage usage;
    // The song comes first: usage goes in empty and afterwards tells BuildInstruments which notes
    // to tune the samples for. Encoding comes last, since it rejects cells whose sample number is
    // not in the list.
    modgen::Module module = modgen::ComposeSong(usage);
    module.samples = modgen::BuildInstruments(usage);
    const std::vector<uint8_t> bytes = modgen::EncodeModule(module);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so the test below catches a failed flush as well as a
    // failed open or write.
    file.close();
    if (!file) {
      std::fprintf(stderr, "modgen: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "modgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
