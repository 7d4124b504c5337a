// The format layer against the ProTracker layout worked out by hand: the
// signatures each way of playing reads, the pattern data they imply, and
// the cell's packing.
#include "formats/protracker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace protracker;

TEST(ProTrackerFormat, SignaturesTheirChannelsAndWhoReadsThem) {
  struct Case {
    const char* text;
    int channels;  // 0: not a signature of that set
    int showChannels;
    uint32_t patternBytesUpTo3;  // pattern data when the highest order entry is 3
  };
  for (const Case& c : {Case{"M.K.", 4, 4, 4096}, Case{"FLT4", 4, 4, 4096}, Case{"6CHN", 6, 6, 6144},
                        Case{"8CHN", 8, 8, 8192}, Case{"OCTA", 8, 8, 8192}, Case{"M!K!", 4, 0, 4096},
                        Case{"4CHN", 4, 0, 4096}, Case{"2CHN", 2, 0, 2048}, Case{"7CHN", 7, 0, 7168},
                        // entry 3 names pair 1: four-channel patterns 0 to 3
                        Case{"FLT8", 8, 0, 4096}, Case{"m.k.", 0, 0, 0}, Case{"9CHN", 0, 0, 0}, Case{"CD81", 0, 0, 0}}) {
    SCOPED_TRACE(c.text);
    const uint8_t* at = reinterpret_cast<const uint8_t*>(c.text);
    const Signature* all = FindSignature(at, kAllSignatures);
    const Signature* show = FindSignature(at, kShowSignatures);
    EXPECT_EQ(all ? all->channels : 0, c.channels);
    EXPECT_EQ(show ? show->channels : 0, c.showChannels);
    if (all) {
      EXPECT_EQ(PatternBytes(3, all), c.patternBytesUpTo3);
    }
  }
  EXPECT_EQ(PatternBytes(3, nullptr), 4096u) << "the 15-sample layout: four channels";
  EXPECT_EQ(PatternBytes(255, FindSignature(reinterpret_cast<const uint8_t*>("8CHN"), kAllSignatures)), 256u * 2048);
}

TEST(ProTrackerFormat, CellsPackTheSampleAcrossTwoBytes) {
  // Sample 0x1F, period 0x358 (856), effect E with ED3.
  const uint8_t bytes[4] = {0x13, 0x58, 0xFE, 0xD3};
  Cell cell = DecodeCell(bytes);
  EXPECT_EQ(cell.sample, 0x1F);
  EXPECT_EQ(cell.period, 856);
  EXPECT_EQ(cell.effect, kExtended);
  EXPECT_EQ(SubCommandOf(cell.param), kNoteDelay);
  uint8_t out[4] = {};
  EncodeCell(cell, out);
  EXPECT_EQ(std::string(out, out + 4), std::string(bytes, bytes + 4));
  // Sample 0x20 keeps its high nibble in byte 0 beside the period's top bits.
  EncodeCell({0x20, 0xFFF, kSetSpeed, 0x7D}, out);
  EXPECT_EQ(std::string(out, out + 4), std::string("\x2F\xFF\x0F\x7D", 4));
  EXPECT_EQ(SignedFinetune(0x0F), -1);
  EXPECT_EQ(SignedFinetune(0x07), 7);
  EXPECT_EQ(SignedFinetune(0x18), -8) << "the high nibble is not the finetune's";
}

}  // namespace
