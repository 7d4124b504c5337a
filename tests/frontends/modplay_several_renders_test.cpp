// Several modules rendered at once: into one file, one after the other, or
// each into a file of its own named from a pattern or a folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "player/effect.h"
#include "tests/frontends/program_run.h"
#include "test_support.h"

namespace {

using frontend_test::Outcome;
using frontend_test::Program;
using player_test::ModuleBuilder;

// A held note at `period`; `orders` entries of one pattern at speed 1.
std::string Song(int orders, uint16_t period) {
  ModuleBuilder b("M.K.");
  ModuleBuilder::Sample s{.words = 16, .volume = 64, .loopStart = 0, .loopLength = 16};
  for (int i = 0; i < 32; ++i) s.data.push_back(uint8_t(i < 16 ? 90 : -90));
  b.SetSample(1, s);
  b.Song(uint8_t(orders), 0, std::vector<uint8_t>(size_t(orders), 0));
  b.Cell(0, 0, 0, 1, period).Cell(0, 0, 1, 0, 0, player::kSetSpeed, 1);
  std::vector<uint8_t> bytes = b.Build();
  return std::string(bytes.begin(), bytes.end());
}

// The sound of a WAV file that modplay wrote: all after its 44-byte header.
std::string Sound(const std::string& path) {
  std::string bytes = frontend_test::ReadFile(path);
  return bytes.size() < 44 ? std::string() : bytes.substr(44);
}

class ModplaySeveralRenders : public ::testing::Test {
 protected:
  void SetUp() override {
    frontend_test::WriteFile(Path("three.mod"), Song(3, 428));  // 3.860 s
    frontend_test::WriteFile(Path("one.mod"), Song(1, 214));    // 1.301 s
    frontend_test::WriteFile(Path("notes.mod"), "not a module\n");
    std::filesystem::create_directory(Path("sub"));
    std::filesystem::copy_file(Path("one.mod"), Path("sub/three.mod"));
    ASSERT_EQ(Modplay({"-o", "three.wav", "three.mod"}).exitCode, 0);
    ASSERT_EQ(Modplay({"-o", "one.wav", "one.mod"}).exitCode, 0);
  }
  Outcome Modplay(const std::vector<std::string>& args) {
    Program p;
    p.argv = {MODPLAY_PROGRAM, "-q"};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.folder = folder_.Path();
    p.timeoutSeconds = 60;
    return frontend_test::Run(p);
  }
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

  frontend_test::TempFolder folder_;
};

// As xmp renders them: the songs one after the other, each as its own
// render has it; a file that is not a module is told and passed over, and
// the exit code is its, as for a list played live.
TEST_F(ModplaySeveralRenders, OneFileHoldsThemOneAfterTheOther) {
  const std::string both = Sound(Path("three.wav")) + Sound(Path("one.wav"));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  frontend_test::WriteFile(Path("list.m3u"), "three.mod\nnotes.mod\none.mod\n");
  const std::vector<Case> cases = {
      {{"-o", "all.wav", "three.mod", "one.mod"}, 0},
      {{"--wav", "all.wav", "three.mod", "one.mod"}, 0},
      {{"-o", "all.wav", "three.mod", "notes.mod", "one.mod"}, 7},
      {{"-o", "all.wav", "--playlist", "list.m3u"}, 7},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Path("all.wav"));
    Outcome o = Modplay(c.args);
    std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << shown << ": " << o.err;
    EXPECT_TRUE(Sound(Path("all.wav")) == both) << shown << ": " << Sound(Path("all.wav")).size() << " bytes of sound, "
                                                << both.size() << " in the two renders";
    frontend_test::WavSizes sizes = frontend_test::ReadWavSizes(Path("all.wav"));
    EXPECT_EQ(sizes.dataBytes, both.size()) << shown << ": the header gives the whole";
  }
}

TEST_F(ModplaySeveralRenders, EachModuleToAFileOfItsOwn) {
  std::filesystem::create_directory(Path("out"));
  Outcome o = Modplay({"-o", "out/", "three.mod", "notes.mod", "one.mod"});
  EXPECT_EQ(o.exitCode, 7) << o.err;
  EXPECT_TRUE(Sound(Path("out/three.wav")) == Sound(Path("three.wav")));
  EXPECT_TRUE(Sound(Path("out/one.wav")) == Sound(Path("one.wav")));
  EXPECT_FALSE(std::filesystem::exists(Path("out/notes.wav"))) << "nothing of a file that did not play";

  o = Modplay({"-o", "out/%n-render.flac", "three.mod", "one.mod"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  for (const char* name : {"out/three-render.flac", "out/one-render.flac"})
    EXPECT_EQ(frontend_test::ReadFile(Path(name)).substr(0, 4), "fLaC") << name;
}

// A pattern that gives two modules one file is refused before anything is
// written, as is a trace file that a second module would overwrite.
TEST_F(ModplaySeveralRenders, NamesThatWouldOverwriteEachOtherAreRefused) {
  std::filesystem::create_directory(Path("out"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"-o", "out/", "three.mod", "sub/three.mod"}, "-o: three.mod and sub/three.mod would both render to out/three.wav"},
      {{"--wav", "out/%n.wav", "one.mod", "one.mod"}, "--wav: one.mod is named twice"},
      {{"-o", "out/all.wav", "--trace-ports", "trace.txt", "three.mod", "one.mod"},
       "--trace-ports trace.txt takes the trace of one module; 2 were given"},
  };
  for (const Case& c : cases) {
    Outcome o = Modplay(c.args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_TRUE(std::filesystem::is_empty(Path("out"))) << testing::PrintToString(c.args);
    EXPECT_FALSE(std::filesystem::exists(Path("trace.txt")));
  }
}

// No module of the list plays: no file is left, as for a single render.
TEST_F(ModplaySeveralRenders, NothingRenderedLeavesNoFile) {
  Outcome o = Modplay({"-o", "none.wav", "notes.mod", "notes.mod"});
  EXPECT_EQ(o.exitCode, 7) << o.err;
  EXPECT_FALSE(std::filesystem::exists(Path("none.wav")));
}

}  // namespace
