// The module writer against the file layout worked out by hand: where each
// header field, cell and sample byte lands, and what it refuses.
#include "tools/module_writer/module_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace protracker;
using module_writer::Module;

// The range is half-open and unchecked, so at + n must not pass the end of bytes; callers compare
// or rely on the file's size first.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t n) {
  return {bytes.begin() + long(at), bytes.begin() + long(at + n)};
}

// Sample 31 with a note delay on period 856 of the highest pattern, orders
// 0 and 2 (so pattern 1, never given, is written empty), one sample's data.
Module Worked(const std::string& signature) {
  Module m;
  m.title = "worked";
  m.signature = signature;
  // Three words match the six data bytes; finetune, volume, loop start and loop length all differ,
  // so two swapped header fields would show.
  m.samples.push_back({"one", 3, 0x0F, 40, 1, 2, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}});
  m.songLength = 2;
  m.restart = 0x7F;
  m.orders[0] = 0;
  m.orders[1] = 2;
  // The signature must already be set, since the channel count follows from it. This is the last
  // cell of the last pattern, so its four bytes end right where the sample data begins. Period 856
  // is 0x358 and the delay of 3 makes the parameter 0xD3.
  m.At(2, 63, m.Channels() - 1) = {31, 856, kExtended, ExtendedParam(kNoteDelay, 3)};
  return m;
}

TEST(ModuleWriter, PutsEveryFieldWhereTheLayoutHasIt) {
  struct Layout { std::string signature; size_t songAt, patternsAt, channels; };
  // Offsets add up from a 20-byte title and 30 bytes a sample: 20 + 31 * 30 = 950, or 20 + 15 * 30
  // = 470 without a signature. Length, restart and 128 orders take 130 bytes, and a signature 4
  // more, giving 1084 and 600.
  for (const Layout& l : {Layout{"M.K.", 950, 1084, 4}, Layout{"8CHN", 950, 1084, 8}, Layout{"", 470, 600, 4}}) {
    SCOPED_TRACE(l.signature);
    const std::vector<uint8_t> f = module_writer::Encode(Worked(l.signature));
    // 64 rows of 4-byte cells for each channel.
    const size_t pattern = 256 * l.channels;
    // Fatal on a mismatch, because the slices below index by these offsets. For M.K. the size is
    // 1084 + 3 * 1024 + 6 = 4162.
    ASSERT_EQ(f.size(), l.patternsAt + 3 * pattern + 6);
    EXPECT_EQ(Slice(f, 0, 7), (std::vector<uint8_t>{'w', 'o', 'r', 'k', 'e', 'd', 0}));
    // Sample 1: name, then words, finetune, volume, loop start and length, big-endian.
    EXPECT_EQ(Slice(f, 20, 4), (std::vector<uint8_t>{'o', 'n', 'e', 0}));
    EXPECT_EQ(Slice(f, 42, 8), (std::vector<uint8_t>{0, 3, 0x0F, 40, 0, 1, 0, 2}));
    EXPECT_EQ(Slice(f, 72, 8), std::vector<uint8_t>(8, 0)) << "slot 2 is empty";
    EXPECT_EQ(Slice(f, l.songAt, 5), (std::vector<uint8_t>{2, 0x7F, 0, 2, 0}));
    if (!l.signature.empty()) {
      EXPECT_EQ(Slice(f, 1080, 4), std::vector<uint8_t>(l.signature.begin(), l.signature.end()));
    }
    EXPECT_EQ(Slice(f, l.patternsAt, 2 * pattern), std::vector<uint8_t>(2 * pattern, 0));
    // Sample 0x1F: high nibble in byte 0 beside the period's 0x3, low nibble in byte 2 beside effect E.
    EXPECT_EQ(Slice(f, l.patternsAt + 3 * pattern - 4, 4), (std::vector<uint8_t>{0x13, 0x58, 0xFE, 0xD3}));
    EXPECT_EQ(Slice(f, f.size() - 6, 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  }
}

TEST(ModuleWriter, PlayableSamplesAndUnusedSlotsAsTrackersSaveThem) {
  Module m;
  m.signature = "6CHN";
  // The loop start of 40 goes with a loop length of 0, so it is dropped: the header expected below
  // has start 0.
  m.samples.push_back(module_writer::PlayableSample("once", std::vector<int8_t>(100, -1), 40, 0, 64));
  // Bytes 40 to 99 loop, ending exactly at the sample's end, which is still accepted; the header
  // holds 20 and 30 words.
  m.samples.push_back(module_writer::PlayableSample("loop", std::vector<int8_t>(100, 1), 40, 60, 20));
  module_writer::FillUnusedSlots(m);
  const std::vector<uint8_t> f = module_writer::Encode(m);
  EXPECT_EQ(Slice(f, 42, 8), (std::vector<uint8_t>{0, 50, 0, 64, 0, 0, 0, 1})) << "once: a loop of one word at 0";
  EXPECT_EQ(Slice(f, 72, 8), (std::vector<uint8_t>{0, 50, 0, 20, 0, 20, 0, 30})) << "loop: in words";
  EXPECT_EQ(Slice(f, 20 + 30 * 30 + 22, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1})) << "slot 31";
  // Sample data closes the file in slot order with no gap: the last byte of "once" (-1) meets the
  // first of "loop".
  EXPECT_EQ(f[f.size() - 101], 0xFF);
  EXPECT_EQ(f[f.size() - 100], 0x01);
}

TEST(ModuleWriter, RefusesWhatTheLayoutCannotHold) {
  struct Case { const char* what; std::function<void(Module&)> spoil; };
  const Case cases[] = {
      {"32 samples", [](Module& m) { m.samples.resize(32); }},
      {"16 samples in the 15-sample layout", [](Module& m) { m.signature = ""; m.samples.resize(16); }},
      {"a title of 21 characters", [](Module& m) { m.title = std::string(21, 't'); }},
      {"a sample name of 23", [](Module& m) { m.samples[0].name = std::string(23, 'n'); }},
      {"a signature of 3", [](Module& m) { m.signature = "M.K"; }},
      {"a period over 12 bits", [](Module& m) { m.At(0, 0, 0).period = 0x1000; }},
      {"a pattern of the wrong size", [](Module& m) { m.patterns[2].pop_back(); }},
      {"a pattern past the highest order", [](Module& m) { m.At(3); }},
  };
  for (const Case& c : cases) {
    // A fresh module each round keeps one case's damage out of the next; unspoiled, it encodes, as
    // the layout test shows.
    Module m = Worked("M.K.");
    c.spoil(m);
    EXPECT_THROW(module_writer::Encode(m), std::invalid_argument) << c.what;
  }
  // At itself refuses these, before any encoding: rows run 0 to 63 and M.K. has channels 0 to 3.
  EXPECT_THROW(Worked("M.K.").At(0, 64, 0), std::out_of_range);
  EXPECT_THROW(Worked("M.K.").At(0, 0, 4), std::out_of_range);

  // Lengths and loops are in bytes: 60 + 42 = 102 runs past 100, and a loop of 2 is the single
  // word that marks a sample without a loop.
  struct SampleCase { const char* what; size_t length; int loopStart, loopLength; uint8_t volume; };
  for (const SampleCase& c : {SampleCase{"odd length", 99, 0, 0, 64}, {"64 KB", 65536, 0, 0, 64},
                              {"loop past the end", 100, 60, 42, 64}, {"odd loop", 100, 1, 20, 64},
                              {"a loop of one word", 100, 0, 2, 64}, {"volume 65", 100, 0, 0, 65}})
    EXPECT_THROW(module_writer::PlayableSample(c.what, std::vector<int8_t>(c.length), c.loopStart, c.loopLength,
                                               c.volume),
                 std::invalid_argument)
        << c.what;
}

}  // namespace
