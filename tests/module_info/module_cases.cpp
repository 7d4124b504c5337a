/*
 * Builds small files in memory and pairs each with the verdict the module check must give. Some
 * are raw bytes: text, noise from a fixed seed, or just the opening of another format's header
 * padded with zeros. The others come from ModuleBuilder as whole modules, and some of these are
 * then cut short or given a value that spoils them. ModuleCases gathers them into one table, made
 * anew at each call.
 */
#include "tests/module_info/module_cases.h"

#include <algorithm>
#include <random>

#include "test_support.h"

namespace module_cases {

namespace {

using player_test::ModuleBuilder;

// Pads with zeros up to size but never shortens: a longer text keeps its length, and the default
// of 0 adds nothing.
std::vector<uint8_t> Bytes(const std::string& text, size_t size = 0) {
  std::vector<uint8_t> b(text.begin(), text.end());
  if (b.size() < size) b.resize(size, 0);
  return b;
}

std::vector<uint8_t> Junk(size_t size) {
  // The seed is fixed and the standard lays down this generator's sequence, so the bytes are the
  // same in each run and on each platform.
  std::mt19937 random(18);
  std::vector<uint8_t> b(size);
  for (uint8_t& x : b) x = uint8_t(random());
  return b;
}

std::vector<uint8_t> Text() {
  std::string line = "Hello, this file is text that someone named with .mod at the end.\n";
  std::string text;
  while (text.size() < 3000) text += line;
  // Whole lines only: 46 of 66 bytes make 3,036, well past a header's 1,084, so the size alone
  // cannot cause the refusal.
  return Bytes(text);
}

// Headers of the other trackers' formats as their files begin.
std::vector<uint8_t> Xm() { return Bytes("Extended Module: a song\x1a" "FastTracker v2.00   \x04\x01", 4000); }
std::vector<uint8_t> S3m() {
  std::vector<uint8_t> b = Bytes("a song", 4000);
  b[28] = 0x1A, b[29] = 16;
  // The signature stands at offset 44, behind the title. Copying four characters leaves out the
  // literal's closing zero.
  std::copy_n("SCRM", 4, b.begin() + 44);
  return b;
}
std::vector<uint8_t> It() { return Bytes("IMPMa song", 4000); }

// A module with a long sample: 4,000 bytes of sample data after the patterns.
ModuleBuilder LongSample(const std::string& signature = "M.K.") {
  ModuleBuilder b(signature);
  b.SetSample(1, {.words = 2000, .volume = 64});
  b.Cell(0, 0, 0, 1, 428);
  return b;
}

// Size must not exceed the file's length, or resize would pad with zeros instead. With four
// channels the header takes 1,084 bytes and the one pattern 1,024, so a cut at 1,500 falls inside
// the pattern.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// With no signature to go by, only the plausibility of the fields speaks for such a file: volume
// 64 and song length 1 pass, while volume 65 or length 0 makes it unknown data.
std::vector<uint8_t> Fifteen(uint8_t volume, uint8_t songLength) {
  ModuleBuilder b("");
  b.SetSample(1, {.words = 100, .volume = volume});
  b.Song(songLength, 0x78, {0});
  return b.Build();
}

std::vector<uint8_t> TwoWordSample() {
  ModuleBuilder b = LongSample();
  b.SetSample(2, {.words = 2, .volume = 64});
  return b.Build();
}

}  // namespace

// Refusals are compared word for word, so a change to the check's wording must be made here too.
// Refused files carry 0 channels and 0 missing bytes.
std::vector<ModuleCase> ModuleCases() {
  return {
      {"empty.mod", "empty", {}, "empty file", 0, 0},
      {"random.mod", "random bytes", Junk(5000), "not a ProTracker module (unknown data)", 0, 0},
      {"notes.mod", "text", Text(), "not a ProTracker module (text)", 0, 0},
      {"song.xm.mod", "XM", Xm(), "not a ProTracker module (an XM module)", 0, 0},
      {"song.s3m.mod", "S3M", S3m(), "not a ProTracker module (an S3M module)", 0, 0},
      {"song.it.mod", "IT", It(), "not a ProTracker module (an IT module)", 0, 0},
      {"head.mod", "the first 600 bytes", Cut(LongSample().Build(), 600), "600 bytes, the header needs 1,084", 0, 0},
      {"patterns.mod", "cut in the patterns", Cut(LongSample().Build(), 1500), "1,500 bytes, the header and patterns need 2,108", 0, 0},
      {"mkk.mod", "a signature the player does not know", LongSample("M!K!").Build(),
       "a module signed M!K!, which this player does not know (it reads M.K., FLT4, 6CHN, 8CHN and OCTA)", 0, 0},
      {"loud15.mod", "15 samples with a volume above 64", Fifteen(65, 1), "not a ProTracker module (unknown data)", 0, 0},
      {"nosong15.mod", "15 samples with no song", Fifteen(64, 0), "not a ProTracker module (unknown data)", 0, 0},
      {"fifteen.mod", "15 samples", Fifteen(64, 1), "", 4, 0},
      {"mk.mod", "M.K.", LongSample().Build(), "", 4, 0},
      {"flt4.mod", "FLT4", LongSample("FLT4").Build(), "", 4, 0},
      {"6chn.mod", "6CHN", LongSample("6CHN").Build(), "", 6, 0},
      {"8chn.mod", "8CHN", LongSample("8CHN").Build(), "", 8, 0},
      {"octa.mod", "OCTA", LongSample("OCTA").Build(), "", 8, 0},
      {"twoword.mod", "a sample of two words, which the loader does not read", TwoWordSample(), "", 4, 0},
      {"short.mod", "sample data cut short", Cut(LongSample().Build(), 1084 + 1024 + 2800), "", 4, 1200},
  };
}

}  // namespace module_cases
