/*
 * Runs the show on an emulated PC and turns what its screen, sound card and progress marks give
 * out into a record for tests to query. RunShow attaches the sink and both listeners before
 * starting the machine, since steps, frames and song rows are gathered by callbacks while the
 * program runs, stamped in milliseconds of the machine's clock. PictureEvents and Holds then work
 * on the finished record, finding changes by comparing the hashes of neighbouring frames.
 */
#include "tests/data/show_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"
#include "machine/vga/retrace_timing.h"
#include "platform/runtime.h"
#include "player/player.h"
#include "player/player_state.h"
#include "show/show.h"

namespace datacheck {
namespace {

double Ms(machine::Clocks t) { return double(t) * 1000.0 / double(machine::kPitHz); }

// 64-bit FNV-1a. Equal pictures hash alike, so a differing hash proves a change.
uint64_t Hash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

constexpr uint64_t kHeldRetraces = 35;  // half a second
constexpr uint64_t kMotionGap = 3;      // unchanged frames a motion may hold

}  // namespace

// The failure does not stop the caller, which carries on with 0 as the time.
double ShowRun::StepMs(int step) const {
  for (const StepDone& s : steps)
    if (s.step == step) return s.ms;
  ADD_FAILURE() << "the show never finished step " << step;
  return 0;
}

double ShowRun::RowMs(int order, int row) const {
  for (const RowStart& r : rows)
    if (r.order == order && r.row == row) return r.ms;
  ADD_FAILURE() << "order " << order << " row " << row << " never played";
  return 0;
}

ShowRun RunShow(uint32_t voicesMuted) {
  machine::MachineConfig config;
  config.currentDirectory = BRONTILE_DATA_DIR;
  config.timeLimit = machine::FromMilliseconds(120000);
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  machine::CollectingSink sink;
  pc.card.SetSink(&sink);
  for (uint32_t voice = 0; voice < 32; ++voice)
    if (voicesMuted >> voice & 1) pc.card.SetVoiceMuted(voice, true);

  ShowRun run;
  pc.machine.SetMarkListener([&](machine::Clocks now, uint16_t what, uint16_t, uint16_t) {
    // Step n arrives as kMarkShowStep + n, for n from 1 to 19; other marks are ignored.
    if (what > kMarkShowStep && what <= kMarkShowStep + 19) run.steps.push_back({what - kMarkShowStep, Ms(now)});
  });
  machine::Frame last;
  uint64_t same = 0;
  int shownRow = -1;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
    const bool blank = frame.width != 320 || std::all_of(frame.rgb.begin(), frame.rgb.end(), [](uint8_t v) { return v == 0; });
    ShownFrame shown{n, Ms(machine::RetraceTiming::RetraceStart(n)), Hash(frame.rgb), blank};
    if (!run.frames.empty() && shown.hash == run.frames.back().hash) {
      ++same;
    } else {
      // The picture that just ended was last seen one retrace ago, hence the key n - 1. `same`
      // counts its frames, the first included, so 35 equal frames are enough.
      if (same >= kHeldRetraces) run.held[n - 1] = last;
      same = 1;
      last = frame;
    }
    run.frames.push_back(shown);
    // A row starts on a song tick, and the next tick comes later than the
    // next retrace: at the first retrace of each row, the interrupts since
    // the tick (subTick) date the tick from the timer's next edge.
    const int order = player::GetOrder(), row = player::GetRow();
    if (!player::flags.playing || order == 0xFF) return;
    const bool sameOrder = !run.rows.empty() && run.rows.back().order == order;
    if (sameOrder && row == shownRow) return;
    // Keeps the row as reported, not as recorded below: if a pattern breaks after row 31, the
    // reported 63 is recorded as 32, and comparing the next retrace's 63 with that 32 would record
    // the row again.
    shownRow = row;
    if (player::song.counter != 0)
      ADD_FAILURE() << "retrace " << n << " came a tick too late to date order " << order << " row " << row;
    const machine::Pit& pit = pc.machine.Timer();
    // With subTick 0 the next edge is one timer period after the tick, with subTick 2 it is three,
    // hence the + 1.
    const machine::Clocks tick = pit.NextNeed() - machine::Clocks(pit.Divisor()) * (player::tickClock.subTick + 1u);
    // A row that ends its pattern with a break is reported as row 63.
    const int played = sameOrder && row == 63 && run.rows.back().row < 62 ? run.rows.back().row + 1 : row;
    run.rows.push_back({order, played, Ms(tick)});
  });
  run.exitCode = pc.machine.Run(platform::AsProgram(ShowMain)).exitCode;
  pc.card.RunUntil(pc.machine.Now());
  // No change follows the last picture to store it from the listener, so a long final stretch is
  // stored here.
  if (same >= kHeldRetraces) run.held[run.frames.back().retrace] = last;
  run.sound = std::move(sink.samples);
  return run;
}

const ShowRun& TheShow() {
  static const ShowRun run = RunShow();
  return run;
}

std::vector<PictureEvent> PictureEvents(const ShowRun& run) {
  std::vector<size_t> changes;
  for (size_t k = 1; k < run.frames.size(); ++k)
    if (run.frames[k].hash != run.frames[k - 1].hash) changes.push_back(k);
  std::vector<PictureEvent> events;
  const auto at = [&](PictureEvent::Kind kind, size_t k) {
    events.push_back({kind, run.frames[k].retrace, run.frames[k].ms});
  };
  for (size_t i = 0; i < changes.size();) {
    // Changes at frames 10, 14 and 20 give a motion from 10 to 14, three unchanged frames lying
    // between, and a cut at 20.
    size_t j = i;
    while (j + 1 < changes.size() && changes[j + 1] - changes[j] <= kMotionGap + 1) ++j;
    if (i == j) {
      at(PictureEvent::kCut, changes[i]);
    } else {
      at(PictureEvent::kMotionStart, changes[i]);
      at(PictureEvent::kMotionEnd, changes[j]);
    }
    i = j + 1;
  }
  return events;
}

const char* KindName(PictureEvent::Kind kind) {
  switch (kind) {
    case PictureEvent::kCut: return "cut";
    case PictureEvent::kMotionStart: return "motion's start";
    case PictureEvent::kMotionEnd: return "motion's end";
  }
  return "?";
}

std::vector<Hold> Holds(const ShowRun& run) {
  std::vector<Hold> holds;
  size_t from = 0;
  for (size_t k = 1; k <= run.frames.size(); ++k) {
    // The pass with k equal to the frame count closes the last stretch, which ends at step 19 for
    // want of a later change.
    if (k < run.frames.size() && run.frames[k].hash == run.frames[k - 1].hash) continue;
    const double end = k < run.frames.size() ? run.frames[k].ms : run.StepMs(19);
    // A picture seen for a single frame, as within a fade, is no hold.
    if (k - from > 1) holds.push_back({run.frames[from].ms, end, run.frames[k - 1].retrace, run.frames[from].blank});
    from = k;
  }
  return holds;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& sound) {
  std::ofstream out(path, std::ios::binary);
  const auto word = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char(v >> (8 * i)));
  };
  const uint32_t data = uint32_t(sound.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
  word(36 + data, 4);
  out.write("WAVEfmt ", 8);
  word(16, 4);
  word(1, 2);
  word(2, 2);
  word(uint32_t(kSoundRate), 4);
  // Bytes a second: two channels of two bytes make 4 for each sample frame.
  word(uint32_t(kSoundRate) * 4, 4);
  word(4, 2);
  word(16, 2);
  out.write("data", 4);
  word(data, 4);
  out.write(reinterpret_cast<const char*>(sound.data()), std::streamsize(data));
}

}  // namespace datacheck
