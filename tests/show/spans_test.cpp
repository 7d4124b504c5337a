// The show run in real time's short spans makes the run it makes headless in
// one: the same sound, frame for frame the same pictures, the same end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/gf1/audio_sink.h"
#include "machine/pc/standard_pc.h"
#include "show/show.h"

namespace {

struct ShowRun {
  std::vector<int16_t> sound;
  std::vector<uint64_t> frameHashes;
  machine::Clocks end = 0;
  int exitCode = -1;
};

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

// span 0: the whole show in one span, as Run() does it.
ShowRun RunShow(machine::Clocks span) {
  machine::MachineConfig config;
  config.currentDirectory = BRONTILE_DATA_DIR;
  config.timeLimit = machine::FromMilliseconds(300000);
  machine::StandardPc pc(config);
  pc.machine.DosServices().SetConsoleEcho(nullptr);
  machine::CollectingSink sink;
  pc.card.SetSink(&sink);
  ShowRun run;
  pc.vga.SetFrameListener([&](uint64_t, const machine::Frame& frame) { run.frameHashes.push_back(Fnv1a(frame.rgb)); });
  if (span == 0) {
    run.exitCode = pc.machine.Run(ShowMain).exitCode;
  } else {
    pc.machine.Start(ShowMain);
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
