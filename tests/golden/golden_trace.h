// A pinned run's trace as text, checked in beside the test: one line per
// step of the run (a frame, a tick, a block of sound), words separated by
// spaces, lines starting with '#' a header. A run that differs is reported at
// its first differing line and word, named, so that a failure says which
// frame or tick and which channel or value moved.
//
// To pin a run anew on purpose, run its test with BRONTILE_REPIN=1 in the
// environment: it writes the trace file in the source tree instead of
// comparing, and reports itself skipped.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace golden {

// The name of word i of a line split into words, for the report (lines of
// SoundBlocks name themselves).
using WordNamer = std::function<std::string(const std::vector<std::string>& words, size_t i)>;

bool Repinning();

// Writes header (each line prefixed with "# ") and lines to path.
void WriteTrace(const std::string& path, const std::vector<std::string>& header, const std::vector<std::string>& lines);

// The trace at path (header lines left out) against the run's lines.
::testing::AssertionResult MatchesTrace(const std::string& path, const std::vector<std::string>& lines,
                                        const WordNamer& name);

// Sound as lines "sound FIRST HASH": the FNV-1a hash of each block of
// `block` stereo frames, FIRST the block's first frame.
std::vector<std::string> SoundBlocks(const std::vector<int16_t>& interleaved, size_t block);

// The name of value k of a run of PERIOD FREQ VOLUME words, one triple a
// channel: "channel 2's volume".
std::string ChannelValueName(size_t k);

}  // namespace golden
