// The writers both front ends share, where a case is cheaper to set up
// here than through a whole run: a numbered file that is never written
// over another, and a WAV file's 32-bit sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontends/common/output_file.h"
#include "frontends/common/wav_writer.h"
#include "tests/frontends/program_run.h"

namespace {

namespace fs = std::filesystem;
using frontend_test::ReadFile;
using frontend_test::WriteFile;

// F12's screenshots are numbered files: when every name is taken, nothing
// is written, whether the last name is a file or a link to one.
TEST(NumberedFile, IsNeverWrittenOverAnotherFile) {
  for (bool lastIsALink : {false, true}) {
    frontend_test::TempFolder folder;
    const std::string stem = folder.Path() + "/shot", victim = folder.Path() + "/victim";
    WriteFile(victim, "the user's own file");
    WriteFile(stem + ".png", "taken");
    for (int n = 2; n < 999; ++n) WriteFile(stem + "-" + std::to_string(n) + ".png", "taken");
    if (lastIsALink) fs::create_symlink(victim, stem + "-999.png");
    else WriteFile(stem + "-999.png", "taken");
    frontend::OutputFile out;
    std::string why = out.CreateNumbered(stem, ".png", 999);
    EXPECT_EQ(why, stem + ".png and -2 to -999 are all taken") << lastIsALink;
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(ReadFile(victim), "the user's own file");
    EXPECT_EQ(ReadFile(stem + "-999.png"), lastIsALink ? "the user's own file" : "taken");
    EXPECT_FALSE(fs::exists(stem + "-1000.png"));
  }
}

// A write past what the sizes hold fails with the reason, and the file
// holds the frames that fit, its sizes saying so.
TEST(WavWriter, StopsWhereItsSizesEnd) {
  frontend_test::TempFolder folder;
  const std::string path = folder.Path() + "/full.wav";
  frontend::WavWriter wav(1000);
  ASSERT_EQ(wav.Open(path, 100), "");
  std::vector<int16_t> frames(2 * 600, 1234);
  EXPECT_TRUE(wav.Write(frames.data(), 600));
  EXPECT_FALSE(wav.Write(frames.data(), 600));
  EXPECT_EQ(wav.Close(), "cannot write " + path + ": a WAV file's sizes are 32-bit: it holds at most 10 s");
  EXPECT_EQ(wav.FramesWritten(), 1000u);
  frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(path);
  EXPECT_EQ(sizes.dataBytes, 4000u);
  EXPECT_EQ(sizes.fileBytes, 4044u);
  EXPECT_EQ(sizes.riffBytes, 4036u);
}

}  // namespace
