// The show's pace as a viewer meets it, on the headless run: how long each
// picture is held, how long the show lasts, and whether every cut and every
// fade's and zoom's start and end falls on something the listener hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/data/data_files.h"
#include "tests/data/module_reader.h"
#include "tests/data/show_run.h"

namespace datacheck {
namespace {

// The player starts a row's notes in its set-up pass, on the fifth
// millisecond interrupt after the row's tick.
constexpr double kNoteStartMs = 5 * 1193 * 1000.0 / 1193182;

TEST(ShowPace, NoPictureHeldOverFourSecondsButTheLastOverSixAndTheShowLasts26To30) {
  const ShowRun& run = TheShow();
  ASSERT_EQ(run.exitCode, 0);
  std::vector<Hold> stills;
  for (const Hold& h : Holds(run))
    if (!h.blank && h.toMs - h.fromMs >= 500) stills.push_back(h);
  ASSERT_EQ(stills.size(), 4u) << "the landscape, the spheres, the fractal and the landed logo";
  for (size_t i = 0; i < stills.size(); ++i) {
    const double seconds = (stills[i].toMs - stills[i].fromMs) / 1000;
    const bool landing = i + 1 == stills.size();
    std::printf("still %zu: %.2f s from %.2f s%s\n", i + 1, seconds, stills[i].fromMs / 1000, landing ? " (the landing)" : "");
    EXPECT_LE(seconds, landing ? 6.0 : 4.0) << "still " << i + 1;
  }
  const double length = run.StepMs(19) / 1000;
  std::printf("the show ends at %.2f s\n", length);
  EXPECT_GE(length, 26.0);
  EXPECT_LE(length, 30.0);
}

// What the listener hears as an event: a crash struck, or a change of chord
// (a pad note of another chord, or a bass note of another pitch class), at
// the moment the player starts the note.
struct MusicalEvent {
  double ms;
  int order, row;
  const char* what;
};

int SampleNamed(const Module& m, const std::string& name) {
  for (int i = 0; i < 31; ++i)
    if (m.samples[i].name == name) return i + 1;
  ADD_FAILURE() << "no sample named " << name;
  return -1;
}

int NoteIndex(uint16_t period) {
  static const uint16_t kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                        428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                        214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  return int(std::find(std::begin(kPeriods), std::end(kPeriods), period) - std::begin(kPeriods));
}

std::vector<MusicalEvent> MusicalEvents(const ShowRun& run) {
  std::string error;
  const auto m = ReadModule(ReadFile(kModuleFile), error);
  EXPECT_TRUE(m) << error;
  if (!m) return {};
  const int crash = SampleNamed(*m, "crash");
  const int pads[2] = {SampleNamed(*m, "pad major"), SampleNamed(*m, "pad minor")};
  const int basses[2] = {SampleNamed(*m, "bass"), SampleNamed(*m, "bass high")};
  std::vector<MusicalEvent> events;
  int padSample = 0, padNote = -1, bassClass = -1;
  for (const RowStart& r : run.rows) {
    const char* what = nullptr;
    for (int c = 0; c < m->channels; ++c) {
      const ModuleCell& cell = m->Cell(m->orders[r.order], r.row, c);
      if (!cell.sample || !cell.period) continue;
      const int note = NoteIndex(cell.period);
      if (cell.sample == crash) what = "a crash";
      if ((cell.sample == pads[0] || cell.sample == pads[1]) && (cell.sample != padSample || note != padNote)) {
        if (!what) what = "a chord change";
        padSample = cell.sample;
        padNote = note;
      }
      if ((cell.sample == basses[0] || cell.sample == basses[1]) && note % 12 != bassClass) {
        if (!what) what = "a chord change";
        bassClass = note % 12;
      }
    }
    if (what) events.push_back({r.ms + kNoteStartMs, r.order, r.row, what});
  }
  return events;
}

// The sound's level in decibels over [from, to) ms, both channels.
double LevelDb(const std::vector<int16_t>& sound, double fromMs, double toMs) {
  const size_t from = size_t(fromMs * kSoundRate / 1000) * 2, to = size_t(toMs * kSoundRate / 1000) * 2;
  double sum = 0;
  for (size_t i = from; i < to && i < sound.size(); ++i) sum += double(sound[i]) * sound[i];
  return 10 * std::log10(sum / double(to - from) / (32768.0 * 32768.0) + 1e-12);
}

// Each cut and each fade's and zoom's first and last frame within 20 ms of
// a musical event, which the sound shows as an onset: 2 dB louder over the
// 30 ms after it than over the 30 ms before. The last cut, to the text screen
// after the song has stopped, cuts silence and comes after the run's
// frames.
TEST(ShowPace, EveryCutAndEveryMotionsStartAndEndFallsOnAMusicalEvent) {
  const ShowRun& run = TheShow();
  const std::vector<PictureEvent> pictures = PictureEvents(run);
  const std::vector<MusicalEvent> music = MusicalEvents(run);
  ASSERT_FALSE(music.empty());
  // The black screen after the text, the black between the scenes, and two
  // fades and two zooms.
  ASSERT_EQ(pictures.size(), 10u);
  for (const PictureEvent& p : pictures) {
    const MusicalEvent& near = *std::min_element(music.begin(), music.end(), [&](const auto& a, const auto& b) {
      return std::fabs(a.ms - p.ms) < std::fabs(b.ms - p.ms);
    });
    const double rise = LevelDb(run.sound, near.ms, near.ms + 30) - LevelDb(run.sound, near.ms - 30, near.ms);
    std::printf("%-15s retrace %4llu at %9.2f ms: %s at order %d row %2d, %+6.1f ms, %+5.1f dB\n", KindName(p.kind),
                static_cast<unsigned long long>(p.retrace), p.ms, near.what, near.order, near.row, p.ms - near.ms,
                rise);
    EXPECT_LE(std::fabs(p.ms - near.ms), 20.0) << KindName(p.kind) << " at retrace " << p.retrace;
    EXPECT_GE(rise, 2.0) << near.what << " at order " << near.order << " row " << near.row << " is not heard";
  }
}

}  // namespace
}  // namespace datacheck
