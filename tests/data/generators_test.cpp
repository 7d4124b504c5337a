// Both generators give the same bytes on every run, and the build's files
// are those bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/data/data_files.h"

namespace datacheck {
namespace {

// Each parameter pairs a generator with the file the build made from it. It holds addresses, which
// are valid even before the strings are constructed, and follows them only when the test runs.
class GeneratorTest : public ::testing::TestWithParam<std::pair<const std::string*, const std::string*>> {};

TEST_P(GeneratorTest, RunsAreByteIdentical) {
  const std::string& generator = *GetParam().first;
  const std::string& built = *GetParam().second;
  // The process id keeps parallel test processes apart, and the built file's name keeps the two
  // cases apart.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("brontile_data_" + std::to_string(::getpid()) + "_" +
                       std::filesystem::path(built).filename().string());
  std::filesystem::create_directories(folder);
  std::vector<uint8_t> runs[2];
  for (int run = 0; run < 2; ++run) {
    const auto output = folder / ("run" + std::to_string(run));
    const std::string command = "'" + generator + "' '" + output.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The bytes are held in memory, so the folder can go before the comparisons.
    runs[run] = ReadFile(output.string());
  }
  std::filesystem::remove_all(folder);
  // Two empty outputs would compare equal and prove nothing.
  ASSERT_FALSE(runs[0].empty());
  EXPECT_TRUE(runs[0] == runs[1]) << "two runs gave different bytes";
  EXPECT_TRUE(runs[0] == ReadFile(built)) << "the build's file is out of date";
}

// Names go by position: index 0 must stay the modgen pair, and a third pair would need a name of
// its own.
INSTANTIATE_TEST_SUITE_P(Data, GeneratorTest,
                         ::testing::Values(std::make_pair(&kModgen, &kModuleFile),
                                           std::make_pair(&kPicgen, &kPictureFile)),
                         [](const auto& info) { return info.index == 0 ? std::string("modgen") : std::string("picgen"); });

}  // namespace
}  // namespace datacheck
