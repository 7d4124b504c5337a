// modplay --protracker's row timelines and song lengths beside libopenmpt's
// (Debian's libopenmpt, its ProTracker mode, which it picks for these
// modules): the same rows in the same order, each row start within 3 ms of
// libopenmpt's (times from the song's first row), and the same length
// within 3 ms. On the scenario modules of tests/player, the bench modules,
// the show's song and the modules of Debian packages named in
// debian_modules.txt (read where the packages put them). Where they differ,
// a test below names the difference and shows which of the two ProTracker
// plays, with libxmp (its ProTracker mode) as the third voice.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <sys/wait.h>
#include <unistd.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/player/protracker_scenarios.h"

namespace {

constexpr double kToleranceMs = 3;
constexpr int kRate = 44100;

struct RowStart {
  double ms;
  int order, row;
};

struct Timeline {
  std::vector<RowStart> rows;
  double lengthMs = 0;  // from the first row start to the song's end
};

std::string Describe(const RowStart& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f ms, order %d, row %d)", r.ms, r.order, r.row);
  return text;
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

// libopenmpt renders one frame at a time, so that each row start is the
// frame at which its position changed (reading it per block of frames made
// rows up to a block late).
Timeline Openmpt(const std::string& path) {
  openmpt::module module(FileBytes(path));
  module.ctl_set_text("play.at_end", "stop");
  Timeline t;
  float frame[2];
  long frames = 0;
  int order = -1, row = -1;
  for (;;) {
    if (module.get_current_order() != order || module.get_current_row() != row) {
      order = module.get_current_order();
      row = module.get_current_row();
      t.rows.push_back({frames * 1000.0 / kRate, order, row});
    }
    if (module.read_interleaved_stereo(kRate, 1, frame) == 0) break;
    ++frames;
  }
  if (!t.rows.empty()) t.lengthMs = frames * 1000.0 / kRate - t.rows.front().ms;
  return t;
}

// libxmp in its ProTracker mode plays a tick a call.
Timeline Xmp(const std::string& path) {
  Timeline t;
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, const_cast<char*>(path.c_str())) == 0) {
    xmp_start_player(context, kRate, 0);
    xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    xmp_frame_info info;
    long frames = 0;
    int order = -1, row = -1;
    while (xmp_play_frame(context) == 0) {
      xmp_get_frame_info(context, &info);
      if (info.loop_count > 0) break;
      if (info.pos != order || info.row != row) {
        order = info.pos;
        row = info.row;
        t.rows.push_back({frames * 1000.0 / kRate, order, row});
      }
      frames += info.buffer_size / 4;
    }
    if (!t.rows.empty()) t.lengthMs = frames * 1000.0 / kRate - t.rows.front().ms;
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return t;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return out;
}

// modplay --protracker --rows to its end (the order list played once, or
// F00), and its length as --info tells it.
Timeline Modplay(const std::string& path) {
  char dir[] = "/tmp/peer_rows_XXXXXX";
  std::string wav = std::string(mkdtemp(dir)) + "/out.wav";
  Timeline t;
  std::istringstream rows(Output(std::string(MODPLAY) + " --protracker --rows -o " + wav + " '" + path + "'"));
  for (RowStart r; rows >> r.ms >> r.order >> r.row;) t.rows.push_back(r);
  std::filesystem::remove_all(dir);
  std::istringstream info(Output(std::string(MODPLAY) + " --protracker --info '" + path + "'"));
  for (std::string line; std::getline(info, line);) {
    int minutes;
    double seconds;
    if (std::sscanf(line.c_str(), "duration: %d:%lf", &minutes, &seconds) == 2 && !t.rows.empty())
      t.lengthMs = minutes * 60000.0 + seconds * 1000 - t.rows.front().ms;
  }
  return t;
}

// Where two timelines part, or "" when they agree.
std::string Disagreement(const Timeline& a, const Timeline& b) {
  if (a.rows.empty() || b.rows.empty()) return "no rows";
  const size_t n = std::min(a.rows.size(), b.rows.size());
  for (size_t i = 0; i < n; ++i) {
    const RowStart &x = a.rows[i], &y = b.rows[i];
    if (x.order != y.order || x.row != y.row)
      return "row start " + std::to_string(i) + ": " + Describe(x) + " against " + Describe(y);
    double gap = (x.ms - a.rows[0].ms) - (y.ms - b.rows[0].ms);
    if (std::fabs(gap) > kToleranceMs)
      return "row start " + std::to_string(i) + " " + std::to_string(gap) + " ms apart: " + Describe(x) + " against " +
             Describe(y);
  }
  if (a.rows.size() != b.rows.size())
    return std::to_string(a.rows.size()) + " row starts against " + std::to_string(b.rows.size());
  if (std::fabs(a.lengthMs - b.lengthMs) > kToleranceMs)
    return "lengths " + std::to_string(a.lengthMs) + " and " + std::to_string(b.lengthMs) + " ms";
  return "";
}

struct Module {
  std::string name, path;
};
void PrintTo(const Module& m, std::ostream* out) { *out << m.path; }

// Where modplay and libopenmpt part, each explained in the test it names.
const std::set<std::string> kExplainedApart = {
    "in_game_music_1_reg",  // PeerRows.LibopenmptBreaksToRow0WhereProTrackerKeepsTheRow
    "F00",                  // PeerRows.F00StopsTheSong
    "E6x_with_EEx",         // PeerRows.APatternLoopOnADelayedRowRepeatsForEver
    "B_then_D",             // PeerRows.AJumpThenABreakGoToTheBreaksRow
};

std::string TestName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// debian_modules.txt: "package: path" a line.
std::vector<Module> RealModules() {
  std::vector<Module> modules;
  std::ifstream list(DEBIAN_MODULES_LIST);
  for (std::string line; std::getline(list, line);) {
    line = line.substr(0, line.find('#'));
    size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string path = line.substr(colon + 2);
    path = path.substr(0, path.find_last_not_of(' ') + 1);
    std::string name = TestName(std::filesystem::path(path).stem().string());
    if (!kExplainedApart.count(name)) modules.push_back({name, path});
  }
  for (const char* bench : {"bench4-long", "bench6-long", "bench8-long"})
    modules.push_back({TestName(bench), std::string(BRONTILE_BENCH_MODULES_DIR) + "/" + bench + ".mod"});
  modules.push_back({"brontile", std::string(BRONTILE_DATA_DIR) + "/brontile.mod"});
  return modules;
}

class RealModule : public ::testing::TestWithParam<Module> {};

TEST_P(RealModule, RowsAndLengthAgreeWithLibopenmpt) {
  const Module& m = GetParam();
  ASSERT_TRUE(std::filesystem::exists(m.path)) << m.path << " is missing: scripts/dependencies installs its package";
  EXPECT_EQ(Disagreement(Modplay(m.path), Openmpt(m.path)), "");
}

INSTANTIATE_TEST_SUITE_P(PeerRows, RealModule, ::testing::ValuesIn(RealModules()),
                         [](const ::testing::TestParamInfo<Module>& info) { return info.param.name; });

// The scenario modules, as files.
class Scenario : public ::testing::TestWithParam<player_test::RowScenario> {
 protected:
  std::string Write(const player_test::RowScenario& s) {
    char dir[] = "/tmp/peer_scenario_XXXXXX";
    dir_ = mkdtemp(dir);
    std::string path = dir_ + "/" + s.name + ".mod";
    std::vector<uint8_t> bytes = s.Module().Build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_P(Scenario, RowsAndLengthAgreeWithLibopenmpt) {
  std::string path = Write(GetParam());
  EXPECT_EQ(Disagreement(Modplay(path), Openmpt(path)), "");
}

std::vector<player_test::RowScenario> AgreeingScenarios() {
  std::vector<player_test::RowScenario> agreeing;
  for (const player_test::RowScenario& s : player_test::RowScenarios())
    if (!kExplainedApart.count(s.name)) agreeing.push_back(s);
  return agreeing;
}

INSTANTIATE_TEST_SUITE_P(PeerRows, Scenario, ::testing::ValuesIn(AgreeingScenarios()),
                         [](const ::testing::TestParamInfo<player_test::RowScenario>& info) { return info.param.name; });

const player_test::RowScenario& ScenarioNamed(const std::string& name) {
  for (const player_test::RowScenario& s : player_test::RowScenarios())
    if (s.name == name) return s;
  std::abort();
}

std::vector<std::pair<int, int>> Positions(const Timeline& t) {
  std::vector<std::pair<int, int>> positions;
  for (const RowStart& r : t.rows) positions.push_back({r.order, r.row});
  return positions;
}

const std::string kTecnoballz = "/usr/share/games/tecnoballz/musics/";

// ProTracker's Dxx breaks to its row also from a pattern's last row (its
// replay routine takes the break's row for the next pattern whether the row
// count or the break ended this one); libxmp does too. libopenmpt 0.6.9
// starts order 6 of this module at row 0 after row 63's D32.
TEST(PeerRows, LibopenmptBreaksToRow0WhereProTrackerKeepsTheRow) {
  const std::string path = kTecnoballz + "in-game-music-1_reg.mod";
  Timeline ours = Modplay(path), theirs = Openmpt(path);
  EXPECT_EQ(Disagreement(ours, Xmp(path)), "");
  ASSERT_GT(ours.rows.size(), 352u);
  ASSERT_GT(theirs.rows.size(), 352u);
  EXPECT_EQ(Positions(ours)[351], std::make_pair(5, 63));
  EXPECT_EQ(Positions(theirs)[351], std::make_pair(5, 63));
  EXPECT_EQ(Positions(ours)[352], std::make_pair(6, 32));
  EXPECT_EQ(Positions(theirs)[352], std::make_pair(6, 0));
}

// F00 stops ProTracker 2.3's song at its row; both peers take it for no
// effect and play the pattern on.
TEST_F(Scenario, F00StopsTheSong) {
  std::string path = Write(ScenarioNamed("F00"));
  Timeline ours = Modplay(path), openmpt = Openmpt(path), xmp = Xmp(path);
  EXPECT_EQ(Positions(ours), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(openmpt.rows.size(), 64u);
  EXPECT_EQ(xmp.rows.size(), 64u);
}

// E61 and EE1 on one row: ProTracker's repeated tick 0 spends the loop's
// count and sets it again, so the row comes back for ever. libopenmpt plays
// the same rows and ends the song where it finds the loop endless; modplay
// plays on (to its ten-minute cap); libxmp loops once and goes on.
TEST_F(Scenario, APatternLoopOnADelayedRowRepeatsForEver) {
  std::string path = Write(ScenarioNamed("E6x_with_EEx"));
  Timeline ours = Modplay(path), openmpt = Openmpt(path), xmp = Xmp(path);
  ASSERT_EQ(openmpt.rows.size(), 3u);
  ASSERT_GT(ours.rows.size(), 100u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Positions(ours)[i], Positions(openmpt)[i]);
    EXPECT_NEAR(ours.rows[i].ms - ours.rows[0].ms, openmpt.rows[i].ms - openmpt.rows[0].ms, kToleranceMs);
  }
  EXPECT_EQ(Positions(ours)[3], std::make_pair(0, 2)) << "the row again";
  ASSERT_GT(xmp.rows.size(), 4u);
  EXPECT_EQ(Positions(xmp)[3], std::make_pair(0, 1)) << "libxmp goes back to the loop's start once";
}

// B02 on channel 0 and D03 on channel 1: ProTracker's Bxx clears the break
// row and the later Dxx sets it, so order 2 starts at row 3, as libxmp plays
// it; libopenmpt starts it at row 0.
TEST_F(Scenario, AJumpThenABreakGoToTheBreaksRow) {
  std::string path = Write(ScenarioNamed("B_then_D"));
  Timeline ours = Modplay(path), openmpt = Openmpt(path);
  EXPECT_EQ(Disagreement(ours, Xmp(path)), "");
  ASSERT_GT(ours.rows.size(), 1u);
  ASSERT_GT(openmpt.rows.size(), 1u);
  EXPECT_EQ(Positions(ours)[1], std::make_pair(2, 3));
  EXPECT_EQ(Positions(openmpt)[1], std::make_pair(2, 0));
}

// The peers' own disagreement: a tempo set at a row start. libopenmpt (and
// modplay, as ProTracker's CIA timer does) plays the tick that reads F20 at
// the old tempo and the next five at the new, libxmp all six at the new.
TEST_F(Scenario, ThePeersDisagreeOnTheTickThatSetsATempo) {
  std::string path = Write(ScenarioNamed("tempo_32"));
  Timeline openmpt = Openmpt(path), xmp = Xmp(path);
  ASSERT_GT(openmpt.rows.size(), 1u);
  ASSERT_GT(xmp.rows.size(), 1u);
  EXPECT_NEAR(openmpt.rows[1].ms - openmpt.rows[0].ms, (882 + 5 * 3445) / 44.1, 0.1);
  EXPECT_NEAR(xmp.rows[1].ms - xmp.rows[0].ms, 6 * 3445 / 44.1, 0.1);
  EXPECT_EQ(Disagreement(Modplay(path), openmpt), "");
}

// A file of Debian's tecnoballz-data named .mod holds an XM module, which
// modplay does not play and libopenmpt does.
TEST(PeerRows, AnXmModuleNamedModIsRefused) {
  const std::string path = kTecnoballz + "area1-game2.mod";
  ASSERT_TRUE(std::filesystem::exists(path));
  std::string out = Output(std::string(MODPLAY) + " --protracker --info '" + path + "' 2>&1; true");
  EXPECT_NE(out.find("an XM module"), std::string::npos) << out;
  openmpt::module module(FileBytes(path));
  EXPECT_EQ(module.get_metadata("type"), "xm");
}

}  // namespace
