// The show's song as a listener hears it on the headless run, measured with
// ffmpeg: its loudness (the EBU R 128 meter), section by section and while
// the screen is black, the hook against the rest of the mix in the band
// where the ear follows a melody, and the ending.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/data/data_files.h"
#include "tests/data/module_reader.h"
#include "tests/data/show_run.h"

namespace datacheck {
namespace {

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

std::string Trim(const std::string& wav, double fromMs, double toMs) {
  std::ostringstream command;
  command << "ffmpeg -hide_banner -nostats -i '" << wav << "' -af 'atrim=" << fromMs / 1000 << ":" << toMs / 1000;
  return command.str();
}

struct Loudness {
  double integrated = 0;
  double truePeak = 0;
  std::vector<double> momentary;  // every 100 ms, over the 400 ms before
};

// ffmpeg's ebur128 filter over [from, to) ms of a WAV.
Loudness Measure(const std::string& wav, double fromMs, double toMs) {
  const std::string out = RunCommand(Trim(wav, fromMs, toMs) + ",ebur128=peak=true' -f null - 2>&1");
  Loudness l;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t m = line.find(" M:");
    if (line.find("TARGET:") != std::string::npos && m != std::string::npos)
      l.momentary.push_back(std::atof(line.c_str() + m + 3));
  }
  const size_t summary = out.rfind("Summary:");
  EXPECT_NE(summary, std::string::npos) << out;
  if (summary == std::string::npos) return l;
  const size_t i = out.find("I:", summary), p = out.find("Peak:", summary);
  if (i != std::string::npos) l.integrated = std::atof(out.c_str() + i + 2);
  if (p != std::string::npos) l.truePeak = std::atof(out.c_str() + p + 5);
  return l;
}

// The RMS level in dBFS of [from, to) ms in 300 Hz to 3 kHz, both channels
// mixed: two high-pass and two low-pass sections either side.
double BandLevel(const std::string& wav, double fromMs, double toMs) {
  const std::string out = RunCommand(
      Trim(wav, fromMs, toMs) +
      ",pan=mono|c0=0.5*c0+0.5*c1,highpass=f=300,highpass=f=300,lowpass=f=3000,lowpass=f=3000,"
      "astats=measure_overall=RMS_level:measure_perchannel=none' -f null - 2>&1");
  const size_t at = out.rfind("RMS level dB:");
  EXPECT_NE(at, std::string::npos) << out;
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 13);
}

constexpr uint32_t kLeadVoice = 4;  // the channel that plays the lead

class ShowSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("brontile_show_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    WriteWav(Wav("show"), TheShow().sound);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
  static std::string Wav(const std::string& name) { return (folder_ / (name + ".wav")).string(); }

  static inline std::filesystem::path folder_;
};

TEST_F(ShowSound, LoudnessPeakAndOffsetOfTheSong) {
  const ShowRun& run = TheShow();
  const double end = run.StepMs(19);
  const Loudness song = Measure(Wav("show"), 0, end);
  std::printf("song: %.1f LUFS, true peak %.1f dBFS\n", song.integrated, song.truePeak);
  EXPECT_GE(song.integrated, -19.0);
  EXPECT_LE(song.integrated, -15.0);
  EXPECT_LE(song.truePeak, -1.0);
  int clipped = 0;
  double sum[2] = {};
  const size_t last = std::min(run.sound.size(), size_t(end * kSoundRate / 1000) * 2);
  for (size_t i = 0; i < run.sound.size(); ++i) {
    clipped += run.sound[i] == 32767 || run.sound[i] == -32768;
    if (i < last) sum[i % 2] += run.sound[i];
  }
  EXPECT_EQ(clipped, 0);
  // The mix's offset from zero, each side, under 0.1 % of full scale.
  for (double side : sum) EXPECT_LE(std::fabs(side / double(last / 2) / 32768), 0.001);
}

// The show's four parts, as the pictures divide them: the intro up to the
// first zoom, the verse up to the black between the scenes, the bridge up to
// the second zoom, and the chorus from there to the last chord. Each is at
// least a loudness unit louder than the one before.
TEST_F(ShowSound, EachPartIsLouderThanTheOneBefore) {
  const ShowRun& run = TheShow();
  const std::vector<PictureEvent> events = PictureEvents(run);
  ASSERT_EQ(events.size(), 10u);
  // The black after the text, the first fade, the first zoom, the black
  // between the scenes, the second fade, the second zoom.
  const double bounds[5] = {events[0].ms, events[3].ms, events[5].ms, events[8].ms, run.RowMs(7, 48)};
  const char* const names[4] = {"intro", "verse", "bridge", "chorus"};
  double before = -1e9;
  for (int part = 0; part < 4; ++part) {
    const double lufs = Measure(Wav("show"), bounds[part], bounds[part + 1]).integrated;
    std::printf("%-6s %6.2f .. %6.2f s: %.1f LUFS\n", names[part], bounds[part] / 1000, bounds[part + 1] / 1000, lufs);
    EXPECT_GE(lufs, before + 1.0) << names[part];
    before = lufs;
  }
}

// While the screen is black the song does not lift: no 400 ms of it is
// louder than the first 400 ms of the black, nor a loudness unit louder than
// the quietest before it.
TEST_F(ShowSound, TheSongNeverLiftsWhileTheScreenIsBlack) {
  const ShowRun& run = TheShow();
  const std::vector<PictureEvent> events = PictureEvents(run);
  ASSERT_EQ(events.size(), 10u);
  for (int black : {0, 5}) {
    const double from = events[size_t(black)].ms, to = events[size_t(black) + 1].ms;
    const std::vector<double> m = Measure(Wav("show"), from, to).momentary;
    ASSERT_GT(m.size(), 10u);
    // From the fourth reading on, each covers 400 ms of the black alone.
    const double first = m[3];
    double quietest = first, loudest = first;
    for (size_t i = 3; i < m.size(); ++i) {
      EXPECT_LE(m[i], first + 0.1) << "black from " << from << " ms, " << (i + 1) * 100 << " ms in";
      EXPECT_LE(m[i], quietest + 1.0) << "black from " << from << " ms, " << (i + 1) * 100 << " ms in";
      quietest = std::min(quietest, m[i]);
      loudest = std::max(loudest, m[i]);
    }
    std::printf("black %.2f .. %.2f s: %.1f LUFS at first, %.1f at most, %.1f at least\n", from / 1000, to / 1000,
                first, loudest, quietest);
  }
}

// The rows at which the verse's two-bar phrase of the lead plays: in the
// verse, and again wherever the song repeats it note for note.
std::vector<size_t> HookStarts(const ShowRun& run) {
  std::string error;
  const auto m = ReadModule(ReadFile(kModuleFile), error);
  EXPECT_TRUE(m) << error;
  if (!m) return {};
  const auto leadNote = [&](size_t i) {
    const ModuleCell& cell = m->Cell(m->orders[run.rows[i].order], run.rows[i].row, kLeadVoice);
    return cell.period && m->samples[cell.sample - 1].name == "lead" ? int(cell.period) : 0;
  };
  const auto phrase = [&](size_t start) {
    std::vector<int> notes;
    for (size_t i = start; i < start + 32 && i < run.rows.size(); ++i) notes.push_back(leadNote(i));
    return notes;
  };
  size_t verse = 0;
  while (verse < run.rows.size() && !(run.rows[verse].order == 2 && leadNote(verse))) ++verse;
  std::vector<size_t> starts;
  if (verse == run.rows.size()) return starts;
  const std::vector<int> hook = phrase(verse);
  for (size_t i = 0; i + 32 < run.rows.size(); ++i)
    if (phrase(i) == hook) starts.push_back(i);
  return starts;
}

// Wherever the hook plays, bar by bar, the lead stands at least 3 dB over
// everything else in 300 Hz to 3 kHz.
TEST_F(ShowSound, TheHookStandsOverTheRestOfTheMix) {
  const ShowRun& run = TheShow();
  const std::vector<size_t> hooks = HookStarts(run);
  ASSERT_GE(hooks.size(), 2u) << "the verse's hook and its return in the chorus";
  WriteWav(Wav("lead"), RunShow(~(1u << kLeadVoice)).sound);
  WriteWav(Wav("rest"), RunShow(1u << kLeadVoice).sound);
  for (size_t start : hooks) {
    for (size_t bar = start; bar < start + 32; bar += 16) {
      const double from = run.rows[bar].ms, to = run.rows[bar + 16].ms;
      const double over = BandLevel(Wav("lead"), from, to) - BandLevel(Wav("rest"), from, to);
      std::printf("the hook at %.2f .. %.2f s (order %d row %d): %+.1f dB over the rest\n", from / 1000, to / 1000,
                  run.rows[bar].order, run.rows[bar].row, over);
      EXPECT_GE(over, 3.0) << "order " << run.rows[bar].order << " row " << run.rows[bar].row;
    }
  }
}

// The last chord, struck loud, dies away to below -50 dBFS before the
// position the show ends at, order 7 row 63: the show's last cut cuts
// silence.
TEST_F(ShowSound, TheLastChordDiesAwayBeforeTheShowEnds) {
  const ShowRun& run = TheShow();
  const double struck = run.RowMs(7, 48), end = run.RowMs(7, 63);
  const auto peakDb = [&](double fromMs, double toMs) {
    int most = 0;
    for (size_t i = size_t(fromMs * kSoundRate / 1000) * 2; i < size_t(toMs * kSoundRate / 1000) * 2; ++i)
      most = std::max(most, std::abs(int(run.sound[i])));
    return 20 * std::log10(std::max(most, 1) / 32768.0);
  };
  std::printf("the last chord: %.1f dBFS struck, %.1f dBFS over the 100 ms before the end\n", peakDb(struck, struck + 200),
              peakDb(end - 100, end));
  EXPECT_GE(peakDb(struck, struck + 200), -20.0);
  EXPECT_LE(peakDb(end - 100, end), -50.0);
}

}  // namespace
}  // namespace datacheck
