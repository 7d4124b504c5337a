// Writes the fixture module and picture file into a folder, for runs of the
// brontile program itself.
#include <cstdio>
#include <string>

#include "tests/show/show_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  return show_test::WriteFixtureFiles(argv[1], true, true) ? 0 : 1;
}
