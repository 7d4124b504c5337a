// BRONTILE.COM and MODPLAY.COM on DOSBox, with DOSBox's own emulation of the
// card: the same runs on our virtual PC are the reference.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/dos/dos_modules.h"
#include "tests/dos/dosbox_run.h"
#include "tests/dos/sound_analysis.h"
#include "tests/show/show_fixture.h"

namespace dos_test {
namespace {

constexpr int kSilence = 60;  // below any note's peak, above the cards' rounding noise

struct HostRun {
  int exitCode;
  std::string out;
};

HostRun RunHost(const std::string& command) {
  HostRun r{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A scratch folder on the host side for the virtual PC's runs.
class HostFolder {
 public:
  HostFolder() {
    char pattern[] = "/tmp/brontile-dos-host-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~HostFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// After a program that took the timer: vector 08h is the one before it
// (PROBE VECTOR's BEFORE.TXT and AFTER.TXT), and the BIOS counts 36 or 37
// ticks over 140 of DOSBox's retraces, two seconds of its emulated time
// (PROBE CLOCK's CLOCK.TXT): the PIT divides by 65,536 again.
void ExpectTheBiosTimerIsBack(const DosBoxRun& run) {
  EXPECT_FALSE(run.Text("BEFORE.TXT").empty());
  EXPECT_EQ(run.Text("AFTER.TXT"), run.Text("BEFORE.TXT"));
  int ticks = std::atoi(run.Text("CLOCK.TXT").c_str());
  EXPECT_GE(ticks, 36) << run.Text("CLOCK.TXT");
  EXPECT_LE(ticks, 37) << run.Text("CLOCK.TXT");
}

class DosBox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosBoxInstalled()) GTEST_SKIP() << "needs dosbox (scripts/dependencies installs it)";
  }
};

// --- the show ---------------------------------------------------------------

TEST_F(DosBox, ShowRunsToItsEndWithMusicAndLeavesTextMode) {
  DosBoxRun run;
  run.Put("BRONTILE.MOD", show_test::FixtureModule());
  run.Put("BRONTILE.DAT", show_test::PictureFile(show_test::FixturePictures()));
  run.CopyIn("BRONTILE.COM", BRONTILE_COM);
  run.CopyIn("PROBE.COM", PROBE_COM);
  run.Command("BRONTILE > OUT.TXT");
  run.Command("PROBE MODE > MODE.TXT");
  DosBoxResult r = run.Run(60);
  ASSERT_TRUE(r.finished) << r.dosboxLog;
  EXPECT_EQ(r.exitCodes, (std::vector<int>{0, 0}));
  EXPECT_EQ(run.Text("MODE.TXT"), "3\n") << "the show ends in text mode";

  HostFolder host;
  show_test::WriteFixtureFiles(host.Path(), true, true);
  HostRun reference = RunHost("cd " + host.Path() + " && " + BRONTILE_HOST + " --headless");
  ASSERT_EQ(reference.exitCode, 0);
  EXPECT_EQ(run.Text("OUT.TXT"), reference.out);

  // The fades and zooms take 824 retraces (11.8 s at 70 Hz); the song plays
  // from the picture library's start-up to the end of the show.
  double seconds = double(LastSound(r.sound, kSilence) - FirstSound(r.sound, kSilence)) / kRate;
  EXPECT_GT(seconds, 10.5);
  EXPECT_LT(seconds, 16.0);
}

TEST_F(DosBox, MissingPictureFileIsRuntimeError2AndTheBiosClockRunsOnAtItsRate) {
  DosBoxRun run;
  run.Put("BRONTILE.MOD", show_test::FixtureModule());
  run.CopyIn("BRONTILE.COM", BRONTILE_COM);
  run.CopyIn("PROBE.COM", PROBE_COM);
  run.Command("PROBE VECTOR > BEFORE.TXT");
  run.Command("BRONTILE > OUT.TXT");
  run.Command("PROBE VECTOR > AFTER.TXT");
  run.Command("PROBE CLOCK > CLOCK.TXT");
  run.Command("PROBE MODE > MODE.TXT");
  DosBoxResult r = run.Run(40);
  ASSERT_TRUE(r.finished) << r.dosboxLog;
  EXPECT_EQ(r.exitCodes, (std::vector<int>{0, 2, 0, 0, 0}));

  HostFolder host;
  show_test::WriteFixtureFiles(host.Path(), true, false);
  HostRun reference = RunHost("cd " + host.Path() + " && " + BRONTILE_HOST + " --headless");
  ASSERT_EQ(reference.exitCode, 2);
  EXPECT_NE(reference.out.find("Runtime error 002 at 0003:"), std::string::npos) << reference.out;
  EXPECT_EQ(run.Text("OUT.TXT"), reference.out);

  ExpectTheBiosTimerIsBack(run);
  EXPECT_EQ(run.Text("MODE.TXT"), "3\n");
}

TEST_F(DosBox, CtrlCStopsThePlayerAndEndsWithExitCode255) {
  DosBoxRun run;
  run.Put("SINE.MOD", SineModule());
  run.CopyIn("BREAK.COM", BREAK_COM);
  run.CopyIn("PROBE.COM", PROBE_COM);
  run.Command("PROBE VECTOR > BEFORE.TXT");
  run.Command("BREAK SINE.MOD > OUT.TXT");
  run.Command("PROBE VECTOR > AFTER.TXT");
  run.Command("PROBE CLOCK > CLOCK.TXT");
  DosBoxResult r = run.Run(40);
  ASSERT_TRUE(r.finished) << r.dosboxLog;
  EXPECT_EQ(r.exitCodes, (std::vector<int>{0, 255, 0, 0}));
  EXPECT_EQ(run.Text("OUT.TXT"), "player stopped\n");
  ExpectTheBiosTimerIsBack(run);
}

// --- modplay ----------------------------------------------------------------

struct Rendered {
  std::vector<int16_t> sound;
  std::string rows;
};

// The module on the virtual PC (modplay --wav --rows) and on DOSBox
// (MODPLAY.COM printing its rows), for the same number of seconds; in
// ProTracker's way, modplay --protracker and MODPLAY /X.
void PlayBoth(const std::vector<uint8_t>& module, int seconds, Rendered& host, Rendered& dos, bool protracker = false) {
  HostFolder folder;
  std::string path = folder.Put("song.mod", module);
  HostRun reference = RunHost(std::string(MODPLAY_HOST) + (protracker ? " --protracker " : " ") + path + " --wav " +
                              folder.Path() + "/song.wav --rows --seconds " + std::to_string(seconds));
  ASSERT_EQ(reference.exitCode, 0);
  host.rows = reference.out;
  host.sound = ReadWavSamples(folder.Path() + "/song.wav");
  ASSERT_FALSE(host.sound.empty());

  DosBoxRun run;
  run.Put("SONG.MOD", module);
  run.CopyIn("MODPLAY.COM", MODPLAY_COM);
  run.Command(std::string("MODPLAY /R ") + (protracker ? "/X " : "") + "SONG.MOD " + std::to_string(seconds) + " > ROWS.TXT");
  DosBoxResult r = run.Run(seconds + 30);
  ASSERT_TRUE(r.finished) << r.dosboxLog;
  ASSERT_EQ(r.exitCodes, std::vector<int>{0}) << run.Text("ROWS.TXT");
  dos.rows = run.Text("ROWS.TXT");
  dos.sound = std::move(r.sound);
}

TEST_F(DosBox, LoopedSineSoundsAtThePitchOfTheVirtualPcAndLogsTheSameRows) {
  Rendered host, dos;
  ASSERT_NO_FATAL_FAILURE(PlayBoth(SineModule(), 3, host, dos));
  EXPECT_EQ(dos.rows, host.rows);
  EXPECT_EQ(std::count(dos.rows.begin(), dos.rows.end(), '\n'), 75) << "rows 40 ms apart from 21 ms to 2,981 ms";

  // From 0.2 s after the note starts to 0.2 s before it stops.
  auto pitch = [](const std::vector<int16_t>& s) {
    size_t first = FirstSound(s, kSilence), last = LastSound(s, kSilence);
    return Pitch(s, first + size_t(0.2 * kRate), last - size_t(0.2 * kRate));
  };
  double reference = pitch(host.sound), measured = pitch(dos.sound);
  EXPECT_NEAR(reference, 8363.0 / 32, 8363.0 / 32 * 0.003);
  EXPECT_NEAR(measured, reference, reference * 0.001);
  std::printf("pitch: virtual PC %.4f Hz, DOSBox %.4f Hz (%+.4f %%)\n", reference, measured,
              100 * (measured - reference) / reference);
}

// MODPLAY /X plays ProTracker's PAL pitch (3,546,895 / 428 / 32 Hz for the
// sine's 32 samples) and its rows, as modplay --protracker does.
TEST_F(DosBox, ProTrackerWaySoundsAtPalPitchAsOnTheVirtualPc) {
  Rendered host, dos;
  ASSERT_NO_FATAL_FAILURE(PlayBoth(SineModule(), 3, host, dos, true));
  EXPECT_EQ(dos.rows, host.rows);
  auto pitch = [](const std::vector<int16_t>& s) {
    size_t first = FirstSound(s, kSilence), last = LastSound(s, kSilence);
    return Pitch(s, first + size_t(0.2 * kRate), last - size_t(0.2 * kRate));
  };
  double reference = pitch(host.sound), measured = pitch(dos.sound);
  EXPECT_NEAR(reference, 3546895.0 / 428 / 32, 3546895.0 / 428 / 32 * 0.003);
  EXPECT_NEAR(measured, reference, reference * 0.001);
  std::printf("pitch: virtual PC %.4f Hz, DOSBox %.4f Hz\n", reference, measured);
}

struct RichCase {
  const char* name;
  std::vector<uint8_t> (*module)();
  int seconds;
  size_t notes;
  bool protracker = false;  // MODPLAY /X beside modplay --protracker
};

// The notes each recording holds: "effects" the twelve effect notes, the tone
// portamento, the last note and the first five of the song's second round
// (19), also in ProTracker's way (MODPLAY /X); "eight" the eight single
// notes and the chord (9). The last note of
// each ends well before the run does: DOSBox still holds the last 50 ms of
// its sound in its mixer when it exits.
void PrintTo(const RichCase& c, std::ostream* out) { *out << c.name; }

class RichModules : public DosBox, public ::testing::WithParamInterface<RichCase> {};

TEST_P(RichModules, NoteOnsetsAndLevelsMatchTheVirtualPc) {
  const RichCase& c = GetParam();
  Rendered host, dos;
  ASSERT_NO_FATAL_FAILURE(PlayBoth(c.module(), c.seconds, host, dos, c.protracker));
  EXPECT_EQ(dos.rows, host.rows);

  std::vector<Note> expected = Notes(host.sound, kSilence, 30, 100), measured = Notes(dos.sound, kSilence, 30, 100);
  for (const auto& [who, notes] : {std::pair{"virtual PC", &expected}, std::pair{"DOSBox", &measured}}) {
    std::printf("%s:", who);
    for (const Note& n : *notes) std::printf(" %.1f", n.onsetMs);
    std::printf("\n");
  }
  ASSERT_EQ(expected.size(), c.notes);
  ASSERT_EQ(measured.size(), expected.size());
  // DOSBox's mixer renders more or fewer frames per emulated millisecond as
  // it keeps up with the audio driver, so its recording runs fast or slow by
  // up to a percent, drifting over seconds. Each onset is therefore compared
  // with the line that fits it and its two neighbours on either side: what
  // is left is the note's timing against the notes around it.
  auto fitted = [&](size_t k) {
    size_t from = k < 2 ? 0 : k - 2, to = std::min(expected.size(), from + 5);
    from = to < 5 ? 0 : to - 5;
    double n = double(to - from), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t j = from; j < to; ++j) {
      sx += expected[j].onsetMs, sy += measured[j].onsetMs;
      sxx += expected[j].onsetMs * expected[j].onsetMs, sxy += expected[j].onsetMs * measured[j].onsetMs;
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), offset = (sy - slope * sx) / n;
    EXPECT_NEAR(slope, 1.0, 0.02) << "note " << k;
    return (measured[k].onsetMs - offset) / slope;
  };
  double worstOnset = 0, worstLevel = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    const Note &e = expected[k], &m = measured[k];
    double onset = fitted(k);
    EXPECT_NEAR(onset, e.onsetMs, 2.0) << "note " << k;
    if (c.protracker) {
      // DOSBox's card sounds every voice on both sides, so ProTracker's hard
      // pans are compared on the side each note is panned to.
      EXPECT_NEAR(std::max(m.leftDb, m.rightDb), std::max(e.leftDb, e.rightDb), 1.0) << "note " << k;
    } else {
      EXPECT_NEAR(m.leftDb, e.leftDb, 1.0) << "note " << k << " left";
      EXPECT_NEAR(m.rightDb, e.rightDb, 1.0) << "note " << k << " right";
    }
    std::printf("  note %2zu: onset %8.2f / %8.2f ms, left %6.2f / %6.2f dB, right %6.2f / %6.2f dB\n", k, e.onsetMs,
                onset, e.leftDb, m.leftDb, e.rightDb, m.rightDb);
    worstOnset = std::max(worstOnset, std::abs(onset - e.onsetMs));
    worstLevel = c.protracker
                     ? std::max(worstLevel, std::abs(std::max(m.leftDb, m.rightDb) - std::max(e.leftDb, e.rightDb)))
                     : std::max({worstLevel, std::abs(m.leftDb - e.leftDb), std::abs(m.rightDb - e.rightDb)});
  }
  std::printf("%s: DOSBox's recording %.3f %% shorter than the render\n", c.name,
              100 * (1 - measured.back().onsetMs / expected.back().onsetMs));
  std::printf("%s: %zu notes, onsets within %.2f ms, levels within %.2f dB\n", c.name, expected.size(), worstOnset,
              worstLevel);
}

INSTANTIATE_TEST_SUITE_P(Modules, RichModules,
                         ::testing::Values(RichCase{"effects", EffectsModule, 6, 19},
                                           RichCase{"eight", EightChannelModule, 3, 9},
                                           RichCase{"effects_protracker", EffectsModule, 6, 19, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each finetune sounds at the same pitch on both hosts, and at the step of
// an eighth of a semitone per unit that the period tables give.
TEST_F(DosBox, FinetunesSoundAtThePitchOfTheVirtualPc) {
  Rendered host, dos;
  ASSERT_NO_FATAL_FAILURE(PlayBoth(FinetuneModule(), 3, host, dos));
  EXPECT_EQ(dos.rows, host.rows);
  auto pitches = [](const std::vector<int16_t>& s) {
    std::vector<double> out;
    const size_t first = FirstSound(s, kSilence);
    for (const Note& n : Notes(s, kSilence, 30, 100)) {
      const size_t at = first + size_t(n.onsetMs * kRate / 1000);
      out.push_back(Pitch(s, at + size_t(0.1 * kRate), at + size_t(0.4 * kRate)));
    }
    return out;
  };
  // The four notes, then the song's second round begins.
  const std::vector<double> expected = pitches(host.sound), measured = pitches(dos.sound);
  ASSERT_GE(expected.size(), std::size(kFinetunes));
  ASSERT_EQ(measured.size(), expected.size());
  for (size_t k = 0; k < std::size(kFinetunes); ++k) {
    // Within the card's frequency step: 1.35 Hz of this tone, half a percent.
    EXPECT_NEAR(expected[k] / expected[0], std::pow(2.0, kFinetunes[k] / 96.0), 0.006) << "finetune " << kFinetunes[k];
    EXPECT_NEAR(measured[k], expected[k], expected[k] * 0.001) << "finetune " << kFinetunes[k];
    std::printf("finetune %+d: virtual PC %.3f Hz, DOSBox %.3f Hz\n", kFinetunes[k], expected[k], measured[k]);
  }
}

// A module as songs are written: six channels, short loops and drums, a new
// note in half the cells and an effect from the whole ProTracker set in
// nearly all of them. The rows are the same; so is the level of each second
// of it, DOSBox's recording stretched to the render's length first.
TEST_F(DosBox, ABusySongLogsTheSameRowsAtTheSameLevels) {
  std::ifstream in(BENCH_SONG, std::ios::binary);
  const std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(module.empty()) << BENCH_SONG;
  Rendered host, dos;
  ASSERT_NO_FATAL_FAILURE(PlayBoth(module, 8, host, dos));
  EXPECT_EQ(dos.rows, host.rows);
  ASSERT_GT(std::count(host.rows.begin(), host.rows.end(), '\n'), 50);

  // DOSBox's pace: the stretch of its recording that fits its level, 10 ms
  // at a time, best to the render's.
  const size_t hostFirst = FirstSound(host.sound, kSilence), dosFirst = FirstSound(dos.sound, kSilence);
  const size_t second = size_t(kRate), step = second / 100;
  const size_t span = LastSound(host.sound, kSilence) - hostFirst - 2 * second;
  auto envelope = [&](const std::vector<int16_t>& s, size_t from, double stretch) {
    std::vector<double> e;
    for (size_t at = 0; at < span; at += step) e.push_back(LevelDb(s, from + size_t(double(at) * stretch), step, 0));
    return e;
  };
  const std::vector<double> reference = envelope(host.sound, hostFirst, 1.0);
  double stretch = 1.0, best = 1e300;
  for (double candidate = 0.98; candidate <= 1.02; candidate += 0.0002) {
    const std::vector<double> e = envelope(dos.sound, dosFirst, candidate);
    double misfit = 0;
    for (size_t i = 0; i < e.size(); ++i) misfit += (e[i] - reference[i]) * (e[i] - reference[i]);
    if (misfit < best) best = misfit, stretch = candidate;
  }
  // Measured with the capture settings of dosbox_run.cpp: -0.78 %, steady.
  EXPECT_NEAR(stretch, 1.0, 0.01);
  double worst = 0;
  for (size_t at = 0; at + second <= span; at += second) {
    const size_t there = dosFirst + size_t(double(at) * stretch);
    for (int side : {0, 1}) {
      const double e = LevelDb(host.sound, hostFirst + at, second, side), m = LevelDb(dos.sound, there, second, side);
      EXPECT_NEAR(m, e, 0.5) << "second " << at / second << " side " << side;
      worst = std::max(worst, std::abs(m - e));
    }
  }
  std::printf("busy song: DOSBox's recording %+.3f %% against the render, levels within %.2f dB\n",
              100 * (stretch - 1), worst);
}

// The same program refuses on both hosts what is not a module it plays.
TEST_F(DosBox, ModplayRefusesWhatItCannotPlay) {
  std::vector<uint8_t> junk(3000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7919 >> 3 ^ i);
  std::vector<uint8_t> sine = SineModule();
  std::vector<uint8_t> head(sine.begin(), sine.begin() + 600);
  DosBoxRun run;
  HostFolder host;
  run.CopyIn("MODPLAY.COM", MODPLAY_COM);
  for (const auto& [name, bytes] : {std::pair<std::string, std::vector<uint8_t>>{"SINE.MOD", sine},
                                    {"JUNK.MOD", junk}, {"EMPTY.MOD", {}}, {"HEAD.MOD", head}}) {
    run.Put(name, bytes);
    host.Put(name, bytes);
  }
  struct Case { const char* command; int exitCode; const char* says; const char* hostFile; };
  const Case cases[] = {
      {"MODPLAY", 4, "MODPLAY: usage: MODPLAY [/F] [/T] [/R] [/X] [/O:ORDER] [/P:ROUNDS] FILE.MOD [SECONDS]\n", nullptr},
      {"MODPLAY SINE.MOD 0", 4, "MODPLAY: usage: MODPLAY [/F] [/T] [/R] [/X] [/O:ORDER] [/P:ROUNDS] FILE.MOD [SECONDS]\n", nullptr},
      {"MODPLAY ABSENT.MOD 1", 1, "MODPLAY: cannot open ABSENT.MOD\n", nullptr},
      {"MODPLAY JUNK.MOD 1", 7, "MODPLAY: not a module this player plays: JUNK.MOD\n", "JUNK.MOD"},
      {"MODPLAY EMPTY.MOD 1", 7, "MODPLAY: empty file: EMPTY.MOD\n", "EMPTY.MOD"},
      {"MODPLAY HEAD.MOD 1", 7, "MODPLAY: cut short in its header: HEAD.MOD\n", "HEAD.MOD"},
      {"MODPLAY /F JUNK.MOD 1", 0, "", nullptr},
      {"MODPLAY /O:2 SINE.MOD 1", 4, "MODPLAY: /O: past the song's last order entry: SINE.MOD\n", nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    run.Command(std::string(cases[i].command) + " > OUT" + std::to_string(i) + ".TXT");
  DosBoxResult r = run.Run(30);
  ASSERT_TRUE(r.finished) << r.dosboxLog;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(r.exitCodes[i], cases[i].exitCode) << cases[i].command;
    EXPECT_EQ(run.Text("OUT" + std::to_string(i) + ".TXT"), cases[i].says) << cases[i].command;
    if (!cases[i].hostFile) continue;
    HostRun reference = RunHost(std::string(MODPLAY_HOST) + " " + host.Path() + "/" + cases[i].hostFile + " --wav " +
                                host.Path() + "/out.wav");
    EXPECT_EQ(reference.exitCode, cases[i].exitCode) << "host modplay, " << cases[i].hostFile;
  }
}

}  // namespace
}  // namespace dos_test
