// The show run in real time's short spans makes the run it makes headless in
// one: the same sound, frame for frame the same pictures, the same end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/runtime.h"
#include "show/show.h"
#include "tests/show/show_on_data.h"

namespace {

struct ShowRun {
  std::vector<int16_t> sound;
  std::vector<uint64_t> frameHashes;
  machine::Clocks end = 0;
  int exitCode = -1;
};

// span 0: the whole show in one span, as Run() does it.
ShowRun RunShow(machine::Clocks span) {
  show_test::ShowOnData show;
  machine::StandardPc& pc = show.pc;
  machine::CollectingSink& sink = show.sink;
  ShowRun run;
  pc.vga.SetFrameListener([&](uint64_t, const machine::Frame& frame) {
    run.frameHashes.push_back(show_test::Fnv1a(frame.rgb.data(), frame.rgb.size()));
  });
  if (span == 0) {
    run.exitCode = pc.machine.Run(platform::AsProgram(ShowMain)).exitCode;
  } else {
    pc.machine.Start(platform::AsProgram(ShowMain));
    while (pc.machine.RunFor(span)) {
    }
    run.exitCode = pc.machine.Result().exitCode;
  }
  run.end = pc.machine.Now();
  pc.card.RunUntil(run.end);
  run.sound = std::move(sink.samples);
  return run;
}

TEST(ShowInSpans, TenMillisecondSpansGiveTheHeadlessRunExactly) {
  ShowRun whole = RunShow(0);
  ShowRun spans = RunShow(machine::FromMilliseconds(10));
  ASSERT_EQ(whole.exitCode, 0);
  EXPECT_EQ(spans.exitCode, 0);
  EXPECT_EQ(spans.end, whole.end);
  EXPECT_EQ(spans.frameHashes, whole.frameHashes);
  EXPECT_TRUE(spans.sound == whole.sound) << spans.sound.size() << " samples against " << whole.sound.size();
}

}  // namespace
