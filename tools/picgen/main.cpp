// picgen: draws the show's four pictures and writes them as a picture file,
// all in one shared palette.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/picgen/palette.h"
#include "tools/picgen/picture_file.h"
#include "tools/picgen/pictures.h"
#include "tools/picgen/preview.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the show's picture file, brontile.dat"};
  std::string output, previewFolder;
  app.add_option("output", output, "picture file to write")->required();
  app.add_option("--preview", previewFolder, "also write PNG views of the pictures and scenes here")
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  try {
    const picgen::Palette palette = picgen::SharedPalette();
    const std::vector<picgen::Image> pictures = {picgen::Landscape(), picgen::Spheres(), picgen::Fractal(),
                                                 picgen::Logo()};
    // Every picture is shown in the first one's palette; the fourth carries
    // the fade-ins' target.
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < pictures.size(); ++i)
      picgen::AppendPicture(bytes, pictures[i], i == 3 ? picgen::FadeTarget(palette) : palette);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
      std::fprintf(stderr, "picgen: cannot write %s\n", output.c_str());
      return 1;
    }
    if (!previewFolder.empty()) picgen::WritePreviews(previewFolder, pictures, palette);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
