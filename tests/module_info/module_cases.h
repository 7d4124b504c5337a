// Files that are and are not modules this player plays, made here, with
// the check's verdict on each: the module check's own test reads them, and
// the web page's test drops them on the page (written out by
// write_module_cases), so that both hold the page to modplay's words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace module_cases {

struct ModuleCase {
  const char* file;  // a name to write it under
  const char* what;
  std::vector<uint8_t> bytes;
  const char* refusal;  // empty: plays
  int channels;
  uint64_t missing;  // sample bytes the file lacks
};

std::vector<ModuleCase> ModuleCases();

}  // namespace module_cases
