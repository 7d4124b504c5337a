// Writes the module cases into a folder, each under its file name, with
// cases.tsv: a line a file, its name and the check's refusal (empty when
// the player plays it).
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/module_info/module_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_module_cases DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::ofstream table(dir + "/cases.tsv");
  for (const module_cases::ModuleCase& c : module_cases::ModuleCases()) {
    std::ofstream file(dir + "/" + c.file, std::ios::binary);
    file.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    table << c.file << '\t' << c.refusal << '\n';
    if (!file.flush()) {
      std::fprintf(stderr, "write_module_cases: cannot write %s/%s\n", dir.c_str(), c.file);
      return 1;
    }
  }
  return table.flush() ? 0 : 1;
}
