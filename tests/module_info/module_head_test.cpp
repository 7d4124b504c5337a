// The module check reads what it needs of a file, not the file: modplay
// --info on large sparse modules, with the address space limited in the
// child to less than the file's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

namespace {

struct InfoRun {
  int status = -1;
  std::string output;
};

// modplay --info FILE with its address space held to limitBytes; its
// standard output and error together.
InfoRun InfoUnderLimit(const std::string& file, rlim_t limitBytes) {
  std::string out = testing::TempDir() + "module_head_info.txt";
  pid_t child = fork();
  if (child == 0) {
    rlimit limit = {limitBytes, limitBytes};
    setrlimit(RLIMIT_AS, &limit);
    if (!std::freopen(out.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(120);
    execl(MODPLAY, MODPLAY, "--info", file.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  InfoRun run;
  waitpid(child, &run.status, 0);
  std::ifstream in(out);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

TEST(ModuleHead, LargeSparseModulesAreCheckedWithoutReadingThemWhole) {
  player_test::ModuleBuilder b("M.K.");
  b.SetSample(1, {.words = 500, .volume = 64});
  b.Cell(0, 0, 0, 1, 428);
  const std::vector<uint8_t> module = b.Build();
  constexpr rlim_t kLimit = 100ull << 20;  // the program needs well under this; the files are larger
  // Past 4 GiB DOS would read the file's size modulo 4 GiB: refused, by
  // its size, as anything else the player does not play.
  struct Case {
    uint64_t size;
    int exitCode;
    const char* says;
  };
  for (const Case& c : {Case{64ull << 20, 0, "format: M.K., 4 channels, 31 samples\n"},
                        Case{(4ull << 30) - 1, 0, "format: M.K., 4 channels, 31 samples\n"},
                        Case{(4ull << 30) + 4096, 7, "4,294,971,392 bytes, more than the 4 GiB a DOS file can hold"},
                        Case{20ull << 30, 7, "21,474,836,480 bytes, more than the 4 GiB a DOS file can hold"}}) {
    SCOPED_TRACE(c.size);
    std::string path = testing::TempDir() + "module_head_sparse.mod";
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
    }
    std::filesystem::resize_file(path, c.size);  // a hole after the module: no disk taken
    InfoRun run = InfoUnderLimit(path, kLimit);
    std::filesystem::remove(path);
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
