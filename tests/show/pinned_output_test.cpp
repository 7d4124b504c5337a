// The show's headless output, pinned: the card's sound and the frames the
// monitor shows, hashed as they were when the pin was taken, and a text
// trace of the run (pinned/show_trace.txt) that names the first frame,
// block of sound or channel that moved. Work that is meant to change nothing
// a user can see or hear (speed, the run model) must leave these as they
// are; a change to the show's data or its sound pins them anew on purpose:
// BRONTILE_REPIN=1 rewrites the trace (see tests/golden/golden_trace.h),
// and the totals below are taken from the failure's report.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "player/player.h"
#include "player/player_state.h"
#include "show/show.h"
#include "tests/golden/golden_trace.h"
#include "tests/show/show_on_data.h"

namespace {

using show_test::Fnv1a;

// Taken from the show with its current song and pictures, on the runtime
// that starts up and measures a file with the same DOS calls on every PC.
constexpr size_t kSoundFrames = 1245815;
constexpr uint64_t kSoundHash = 0xc208c01f6d7f43deull;
constexpr uint64_t kFrameCount = 1980;
constexpr uint64_t kAllFramesHash = 0xc2d72e69bcd02ca5ull;
constexpr size_t kSoundBlock = 882;  // 20 ms, one song tick at 50 Hz

const std::vector<std::string> kTraceHeader = {
    "The show's headless run, pinned (tests/show/pinned_output_test.cpp).",
    "frame N PICTURE ORDER ROW, then PERIOD FREQ VOLUME for each channel: at vertical retrace N, the hash of",
    "the picture shown and the song as the player holds it (GetOrder, GetRow, the channel records).",
    "sound FIRST HASH: the hash of the 882 stereo frames of sound from frame FIRST.",
    "Regenerate on purpose: BRONTILE_REPIN=1 ctest --test-dir build -R PinnedOutput",
};

std::string FrameLine(uint64_t n, uint64_t pictureHash) {
  char text[64];
  std::snprintf(text, sizeof text, "frame %" PRIu64 " %016" PRIx64 " %u %u", n, pictureHash,
                unsigned(player::GetOrder()), unsigned(player::GetRow()));
  std::string line = text;
  for (uint16_t c = 0; c < player::module.channelCount; ++c) {
    const player::ChannelState& ch = player::channels[c];
    line += " " + std::to_string(ch.period) + " " + std::to_string(ch.freqControl) + " " + std::to_string(ch.volume);
  }
  return line;
}

std::string NameWord(const std::vector<std::string>& words, size_t i) {
  static const char* const kFrameWords[] = {"the line", "the retrace", "the picture", "the order", "the row"};
  return "frame " + words[1] + ": " + (i < 5 ? kFrameWords[i] : golden::ChannelValueName(i - 5));
}

TEST(PinnedOutput, ShowSoundAndFramesAreAsPinned) {
  show_test::ShowOnData show;
  machine::StandardPc& pc = show.pc;
  machine::CollectingSink& sink = show.sink;
  uint64_t allFrames = 0xcbf29ce484222325ull, frameCount = 0;
  std::vector<std::string> trace;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) {
    uint64_t h = Fnv1a(frame.rgb.data(), frame.rgb.size());
    allFrames = Fnv1a(&h, sizeof h, allFrames);
    ++frameCount;
    trace.push_back(FrameLine(n, h));
  });
  machine::ProgramResult result = pc.machine.Run(platform::AsProgram(ShowMain));
  pc.card.RunUntil(pc.machine.Now());
  ASSERT_EQ(result.exitCode, 0);
  for (std::string& line : golden::SoundBlocks(sink.samples, kSoundBlock)) trace.push_back(std::move(line));

  const std::string path = BRONTILE_SHOW_TRACE;
  if (golden::Repinning()) {
    golden::WriteTrace(path, kTraceHeader, trace);
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_TRUE(golden::MatchesTrace(path, trace, NameWord));
  EXPECT_EQ(sink.FrameCount(), kSoundFrames);
  EXPECT_EQ(Fnv1a(sink.samples.data(), sink.samples.size() * sizeof(int16_t)), kSoundHash);
  EXPECT_EQ(frameCount, kFrameCount);
  EXPECT_EQ(allFrames, kAllFramesHash);
}

}  // namespace
