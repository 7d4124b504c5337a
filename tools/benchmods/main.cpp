// benchmods: writes the modules of the player comparison into a folder.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/benchmods/bench_song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: benchmods FOLDER\n");
    return 2;
  }
  try {
    for (const benchmods::BenchLayout& layout : benchmods::BenchLayouts()) {
      const std::vector<uint8_t> bytes = benchmods::BuildBenchModule(layout);
      const std::string path = std::string(argv[1]) + "/" + layout.name;
      // The folder must already exist; a file of the same name is replaced.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      // Closed before the check, since bytes still buffered are written here and a full disk may
      // show only now. On failure the modules written earlier stay.
      file.close();
      if (!file) {
        std::fprintf(stderr, "benchmods: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmods: %s\n", e.what());
    return 1;
  }
  return 0;
}
