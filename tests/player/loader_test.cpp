/*
 * Checks what a load leaves behind: the header and sample tables, the pattern memory, the bytes in
 * the card's memory and the exact port accesses. ModuleBuilder makes an image, which a test loads
 * from memory or from a file inside Rig::Run; the results are then read from the player's globals
 * and from the card log. CardMemory replays that log into a map of card addresses, and
 * ExpectOnCard compares it with the sample's bytes. Later tests cover limits of size and loops,
 * and loads that fail, where it matters which state was already changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/dos.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/row_sequencer.h"
#include "test_support.h"

namespace {

namespace gf1 = platform::gf1;

using namespace player;
using player_test::CardSequence;
using player_test::ModuleBuilder;
using player_test::PortAccess;
using player_test::Rig;
using player_test::SameAccesses;

// The card's sample memory as the recorded sample-byte writes left it.
std::map<uint32_t, uint8_t> CardMemory(const std::vector<PortAccess>& log) {
  // Replays the writes at base 0x220: 0x323 selects a register, register 0x43 takes the low 16
  // address bits, 0x44 the high four, and 0x327 stores a byte. The address does not move on by
  // itself, so an upload that failed to set it for each byte would overwrite one entry of the map.
  std::map<uint32_t, uint8_t> memory;
  uint8_t reg = 0;
  uint32_t address = 0;
  for (const PortAccess& a : log) {
    if (a.kind == PortAccess::kOut8 && a.port == 0x323) reg = uint8_t(a.value);
    if (a.kind == PortAccess::kOut16 && a.port == 0x324 && reg == 0x43) address = (address & 0xF0000) | a.value;
    if (a.kind == PortAccess::kOut8 && a.port == 0x325 && reg == 0x44) address = (address & 0xFFFF) | (uint32_t(a.value & 0xF) << 16);
    if (a.kind == PortAccess::kOut8 && a.port == 0x327) memory[address] = uint8_t(a.value);
  }
  return memory;
}

// The card holds sample bytes from address start, with the last byte twice.
void ExpectOnCard(const std::map<uint32_t, uint8_t>& memory, uint32_t start, const std::vector<uint8_t>& bytes) {
  ASSERT_FALSE(bytes.empty());
  // The loop runs one step past the data, and the index is held at the last byte. Bytes 1, 2, 3
  // from address 0 must therefore stand as 1, 2, 3, 3. An empty list is refused first, because
  // size() - 1 would wrap.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    auto it = memory.find(start + uint32_t(i));
    ASSERT_NE(it, memory.end()) << "card address " << start + i << " not written";
    ASSERT_EQ(it->second, bytes[std::min(i, bytes.size() - 1)]) << "card address " << start + i;
  }
}

// The default size is read at each call, so it follows the latest load. FarAdvance carries the
// offset into the segment, which pattern data beyond 64 KB needs. The tests call this inside
// Rig::Run.
std::vector<uint8_t> PatternMemory(uint32_t size = loader.patternBytes) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < bytes.size(); ++i)
    bytes[i] = platform::PeekByte(platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), i));
  return bytes;
}

// The range must lie inside v, as nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
  return std::vector<uint8_t>(v.begin() + long(at), v.begin() + long(at + n));
}

CardSequence Pans(int channels) {
  // The rows belong to 4, 6 and 8 channels, picked by channels / 2 - 2 as 0, 1 and 2; other counts
  // have no row. Sixteen voices are set whatever the channel count, those without a channel to 7,
  // which makes 16 * 3 = 48 accesses.
  const uint8_t rows[3][8] = {{6, 8, 8, 6, 7, 7, 7, 7}, {6, 6, 8, 8, 8, 6, 7, 7}, {6, 6, 8, 8, 8, 8, 6, 6}};
  CardSequence s;
  for (int v = 0; v < 16; ++v) s.Select(uint8_t(v)).Reg8(gf1::kPan, v < 8 ? rows[channels / 2 - 2][v] : 7);
  return s;
}

std::vector<PortAccess> Tail(const std::vector<PortAccess>& log, size_t n) {
  // A log shorter than n is returned whole, so the comparison reports the missing accesses and the
  // iterator never goes before the beginning.
  return std::vector<PortAccess>(log.end() - long(std::min(n, log.size())), log.end());
}

ModuleBuilder TwoPatternModule(const std::string& signature) {
  ModuleBuilder b(signature);
  b.Song(2, 0, {0, 1});
  b.SetSample(1, {.words = 5, .finetune = 3, .volume = 40});
  // The second cell stands in the last row and last channel of the last pattern, so pattern data
  // that is cut short or laid out for too few channels shows up in the comparison.
  b.Cell(0, 0, 0, 1, 428, kSetVolume, 0x20).Cell(1, 63, b.Channels() - 1, 1, 214);
  return b;
}

TEST(Loader, SignaturesChooseLayoutChannelsAndMasterVolume) {
  struct Case { const char* signature; uint16_t channels, master; uint8_t has31; };
  for (Case c : {Case{"M.K.", 4, 64, 1}, {"FLT4", 4, 64, 1}, {"6CHN", 6, 48, 1}, {"8CHN", 8, 32, 1},
                 {"OCTA", 8, 32, 1}, {"", 4, 64, 0}, {"FLT8", 4, 64, 0}, {"m.k.", 4, 64, 0}}) {
    SCOPED_TRACE(c.signature);
    ModuleBuilder b = TwoPatternModule(c.has31 ? c.signature : "");
    std::vector<uint8_t> image = b.Build();
    // An unknown signature stands at 1080, inside the 15-sample layout's patterns.
    if (!c.has31 && c.signature[0]) std::copy(c.signature, c.signature + 4, image.begin() + 1080);
    Rig rig;
    // A value that no test expects from the loader, so a load that never ran cannot pass as a
    // success.
    uint16_t result = 99;
    std::vector<uint8_t> patterns;
    rig.Run([&] {
      result = LoadModuleMemory(player_test::PlaceImage(image));
      patterns = PatternMemory();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(module.loadError, 0);
    EXPECT_EQ(module.channelCount, c.channels);
    EXPECT_EQ(module.masterVolume, c.master);
    EXPECT_EQ(loader.has31Samples, c.has31);
    EXPECT_EQ(moduleHeader.songLength, 2);
    EXPECT_EQ(moduleHeader.orderTable[1], 1);
    EXPECT_EQ(loader.patternCount, 2);
    // A pattern has 64 rows of four bytes per channel, so 256 bytes per channel: 2048 for two
    // patterns of four channels, 4096 for eight.
    EXPECT_EQ(patterns, Slice(image, b.PatternDataOffset(), 2u * c.channels * 256));
    EXPECT_EQ(sampleTable.length[0], 10);
    EXPECT_EQ(sampleTable.finetune[0], 3);
    EXPECT_EQ(sampleTable.volume[0], 40);
    ExpectOnCard(CardMemory(rig.Card().log), 0, b.SampleBytes(1));
    EXPECT_TRUE(SameAccesses(Pans(c.channels).Accesses(), Tail(rig.Card().log, 48)));
  }
}

TEST(Loader, EveryOrderEntryCountsTowardsThePatterns) {
  ModuleBuilder b;
  // The song plays one order only, but entry 127 names pattern 9. Ten patterns of 1024 bytes must
  // be counted, or the sample data would be looked for too early in the image.
  b.Song(1, 0, {0}).Order(127, 9);
  b.SetSample(1, {.words = 4});
  Rig rig;
  rig.Run([&] { EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0); });
  EXPECT_EQ(loader.patternCount, 10);
  EXPECT_EQ(loader.patternBytes, 10240u);
  EXPECT_EQ(b.SampleDataOffset(1), 1084u + 10240u);
  ExpectOnCard(CardMemory(rig.Card().log), 0, b.SampleBytes(1));
}

TEST(Loader, SamplesLieBackToBackWithTheirLastByteTwice) {
  ModuleBuilder b;
  b.SetSample(1, {.words = 500}).SetSample(2, {.words = 0}).SetSample(3, {.words = 1000});
  Rig rig;
  rig.Run([&] {
    sampleTable.dramStart[1] = 0xABCDE;  // an empty sample keeps its address
    EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0);
  });
  EXPECT_EQ(sampleTable.length[0], 1000);
  EXPECT_EQ(sampleTable.length[1], 0);
  EXPECT_EQ(sampleTable.length[2], 2000);
  EXPECT_EQ(sampleTable.dramStart[0], 0u);
  EXPECT_EQ(sampleTable.dramStart[1], 0xABCDEu);
  // Sample 1 takes 1000 bytes and its repeated last byte, so sample 3 starts at 1001 and the next
  // free address is 1001 + 2000 + 1 = 3002. The empty sample between them takes no room.
  EXPECT_EQ(sampleTable.dramStart[2], 1001u);
  EXPECT_EQ(loader.dramNext, 3002u);
  std::map<uint32_t, uint8_t> memory = CardMemory(rig.Card().log);
  ExpectOnCard(memory, 0, b.SampleBytes(1));
  ExpectOnCard(memory, 1001, b.SampleBytes(3));
  // Exactly 3002 addresses written means there is neither a gap nor a stray byte outside the two
  // samples.
  EXPECT_EQ(memory.size(), 3002u);
}

TEST(Loader, TwoWordSampleIsEmptyAndItsBytesAreNotSkipped) {
  ModuleBuilder b;
  b.SetSample(1, {.words = 2}).SetSample(2, {.words = 6});
  std::vector<uint8_t> image = b.Build();
  const std::vector<uint8_t> stray = {0xA1, 0xA2, 0xA3, 0xA4};  // sample 1's four bytes as a tracker writes them
  image.insert(image.begin() + b.SampleDataOffset(2), stray.begin(), stray.end());
  Rig rig;
  rig.Run([&] { EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(image)), 0); });
  EXPECT_EQ(sampleTable.length[0], 0);
  EXPECT_EQ(sampleTable.dramStart[1], 0u);
  // The loader takes sample 2's 12 bytes from where sample 1's data begins: the four stray bytes,
  // then the first eight of sample 2's own. Skipping the four bytes would load different data.
  ExpectOnCard(CardMemory(rig.Card().log), 0, Slice(image, b.SampleDataOffset(2), 12));
}

TEST(Loader, UploadWritesTheFullAddressForEveryByte) {
  ModuleBuilder b;
  b.SetSample(1, {.words = 3, .data = {1, 2, 3, 4, 5, 6}});
  Rig rig;
  rig.Run([&] { EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0); });
  CardSequence expected;
  // Each byte costs five accesses, address low, address high and data, even though the high part
  // stays 0 here. Seven bytes make 35, and the 48 for the pans follow; the whole log is compared,
  // so nothing may come between.
  for (uint8_t k = 0; k < 6; ++k) expected.SampleByte(k, uint8_t(k + 1));
  expected.SampleByte(6, 6);
  std::vector<PortAccess> all = expected.Accesses();
  CardSequence pans = Pans(4);
  all.insert(all.end(), pans.Accesses().begin(), pans.Accesses().end());
  EXPECT_TRUE(SameAccesses(all, rig.Card().log));
}

TEST(Loader, UploadCarriesIntoTheHighAddress) {
  ModuleBuilder b;
  b.SetSample(1, {.words = 32760}).SetSample(2, {.words = 8});
  Rig rig;
  rig.Run([&] { EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0); });
  // 32760 words are 65520 bytes, and one more for the repeated byte. Sample 2's sixteenth byte
  // then falls on 65521 + 15 = 0x10000, where the high address must change in the middle of a
  // sample.
  EXPECT_EQ(sampleTable.dramStart[1], 65521u);
  std::map<uint32_t, uint8_t> memory = CardMemory(rig.Card().log);
  ExpectOnCard(memory, 65521, b.SampleBytes(2));
  EXPECT_TRUE(memory.count(0x10000));
}

TEST(Loader, LoopPointsAreKeptInsideTheSample) {
  struct Case { const char* signature; uint16_t words, start, length, loopStart, loopLength; };
  for (Case c : {
           // With 31 samples, loop points count words and are doubled; here 200 + 100 passes the
           // 240 bytes of the sample, so 40 remain. In the 40000-word case the doubled length of
           // 78000 would wrap to 12464 and seem to fit, and in the 1000-word case 100 + 65500
           // would wrap to 64. The end must be worked out in more than 16 bits for both to be
           // shortened.
           Case{"M.K.", 120, 100, 50, 200, 40},   // shortened to end at the sample's end
           Case{"M.K.", 120, 10, 20, 20, 40},     // inside: kept
           Case{"", 120, 100, 50, 100, 50},       // 15 samples: used as stored
           Case{"M.K.", 120, 130, 10, 260, 0},    // starts past the end: no loop
           Case{"M.K.", 40000, 1000, 39000, 2000, 63534},  // doubled past 16 bits, then shortened
           Case{"", 1000, 100, 65500, 100, 1900},  // the end wraps in 16 bits: still shortened
           Case{"M.K.", 0, 0, 1, 0, 0},           // empty sample
       }) {
    SCOPED_TRACE(::testing::Message() << c.signature << " " << c.words << " " << c.start << " " << c.length);
    ModuleBuilder b(c.signature);
    b.SetSample(1, {.words = c.words, .loopStart = c.start, .loopLength = c.length});
    Rig rig;
    rig.Run([&] { EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(b.Build())), 0); });
    EXPECT_EQ(sampleTable.loopStart[0], c.loopStart);
    EXPECT_EQ(sampleTable.loopLength[0], c.loopLength);
  }
}

TEST(Loader, FifteenSampleLayoutReadsFromItsOwnOffsets) {
  ModuleBuilder b("");
  b.Song(3, 1, {2, 0, 1});
  // The sizes differ, so a sample read from the wrong place or given the wrong length moves the
  // ones after it. The smallest has four words, which keeps clear of the two-word sample that
  // counts as empty.
  for (int s = 1; s <= 15; ++s) b.SetSample(s, {.words = uint16_t(3 + s), .volume = uint8_t(s)});
  b.Cell(2, 5, 3, 15, 113, kSetSpeed, 3);
  std::vector<uint8_t> image = b.Build();
  Rig rig;
  std::vector<uint8_t> patterns;
  rig.Run([&] {
    for (int s = 15; s < 31; ++s) sampleTable.volume[s] = 77;  // entries past 15 keep their values
    EXPECT_EQ(LoadModuleMemory(player_test::PlaceImage(image)), 0);
    patterns = PatternMemory();
  });
  EXPECT_EQ(moduleHeader.songLength, 3);
  EXPECT_EQ(moduleHeader.restartPos, 1);
  EXPECT_EQ(moduleHeader.orderTable[0], 2);
  // This layout has its patterns at 600, and the highest order entry is 2, so three patterns of
  // 1024 bytes follow.
  EXPECT_EQ(patterns, Slice(image, 600, 3 * 1024));
  std::map<uint32_t, uint8_t> memory = CardMemory(rig.Card().log);
  uint32_t at = 0;
  for (int s = 1; s <= 15; ++s) {
    EXPECT_EQ(sampleTable.volume[s - 1], s);
    ExpectOnCard(memory, at, b.SampleBytes(s));
    // Each sample takes its bytes and the repeated one: sample 1 has 8 bytes, so sample 2 starts
    // at 9, and with its 10 bytes sample 3 starts at 20.
    at += 2u * (3 + s) + 1;
  }
  EXPECT_EQ(sampleTable.volume[15], 77);
}

TEST(Loader, FileAndMemoryImageGiveTheSameTablesAndCard) {
  ModuleBuilder b("6CHN");
  b.Song(2, 0, {1, 0});
  b.SetSample(1, {.words = 300, .finetune = 15, .volume = 64, .loopStart = 10, .loopLength = 100});
  b.SetSample(7, {.words = 77});
  b.Cell(1, 3, 5, 7, 302, kVibrato, 0x48);
  std::vector<uint8_t> image = b.Build();
  struct Loaded {
    SampleTable samples;
    ModuleHeader header;
    std::vector<uint8_t> patterns;
    std::vector<PortAccess> log;
  };
  auto load = [&](bool fromFile, uint32_t offset) {
    Rig rig;
    // The filler puts the module at the given offset in a larger file, so a read that forgets to
    // start from the offset meets 0xEE bytes.
    std::vector<uint8_t> file(offset, 0xEE);
    file.insert(file.end(), image.begin(), image.end());
    rig.WriteFile("song.mod", file);
    Loaded out;
    rig.Run([&] {
      uint16_t result = fromFile ? LoadModuleFile("song.mod", offset) : LoadModuleMemory(player_test::PlaceImage(image));
      EXPECT_EQ(result, 0);
      out.patterns = PatternMemory();
    });
    // The player's tables are globals that the next load overwrites, so they are copied out before
    // the function returns.
    out.samples = sampleTable;
    out.header = moduleHeader;
    out.log = rig.Card().log;
    EXPECT_EQ(rig.Machine().DosServices().OpenFileCount(), 0);
    return out;
  };
  Loaded memory = load(false, 0), file = load(true, 0), later = load(true, 333);
  for (const Loaded* other : {&file, &later}) {
    // The whole table is compared, including the start addresses of empty samples, which a load
    // leaves as they were. The loads must therefore begin from the same state.
    EXPECT_EQ(0, std::memcmp(&memory.samples, &other->samples, sizeof(SampleTable)));
    EXPECT_EQ(0, std::memcmp(&memory.header, &other->header, sizeof(ModuleHeader)));
    EXPECT_EQ(memory.patterns, other->patterns);
    EXPECT_TRUE(SameAccesses(memory.log, other->log));
  }
}

TEST(Loader, OrderEntry255AsksFor256Patterns) {
  ModuleBuilder b;
  b.Song(2, 0, {0, 255});
  b.SetSample(1, {.words = 20});
  b.Cell(255, 0, 2, 1, 254, kSetVolume, 0x11);
  Rig rig;
  rig.WriteFile("wide.mod", b.Build());
  rig.Run([&] {
    EXPECT_EQ(LoadModuleFile("wide.mod", 0), 0);
    // 255 + 1 does not fit in eight bits; a count kept in a byte would be 0 and load no patterns.
    EXPECT_EQ(loader.patternCount, 256);
    EXPECT_EQ(loader.patternBytes, 256u * 1024u);
    // The 65th row is the first of pattern 255, which lies 255 * 1024 = 261120 bytes into the
    // pattern data. Channel 2 gets the right period and volume only if that distance is carried
    // into the segment.
    for (int row = 0; row < 65; ++row) StartRow();  // pattern 0, then order 1's pattern 255
  });
  ExpectOnCard(CardMemory(rig.Card().log), 0, b.SampleBytes(1));
  EXPECT_EQ(GetOrder(), 1);
  EXPECT_EQ(channels[2].period, 254);
  EXPECT_EQ(channels[2].volume, 0x11);
}

TEST(Loader, LongSamplesKeepTheirStartAndTheNextOneItsPlace) {
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    ModuleBuilder b;
    b.SetSample(1, {.words = 40000, .loopStart = 1000, .loopLength = 39000}).SetSample(2, {.words = 10});
    std::vector<uint8_t> image = b.Build();
    Rig rig;
    rig.WriteFile("long.mod", image);
    rig.Run([&] {
      EXPECT_EQ(fromFile ? LoadModuleFile("long.mod", 0) : LoadModuleMemory(player_test::PlaceImage(image)), 0);
    });
    // Of the 80000 bytes stored, 65534 are kept. The repeated byte takes address 65534, which puts
    // sample 2 at 65535, and the remaining 14466 bytes must be passed over in the source so that
    // sample 2 is read from its own data.
    EXPECT_EQ(sampleTable.length[0], 65534);
    EXPECT_EQ(sampleTable.loopStart[0], 2000);
    EXPECT_EQ(sampleTable.loopLength[0], 63534);
    EXPECT_EQ(sampleTable.dramStart[1], 65535u);
    std::map<uint32_t, uint8_t> memory = CardMemory(rig.Card().log);
    ExpectOnCard(memory, 65535, b.SampleBytes(2));
    std::vector<uint8_t> kept = b.SampleBytes(1);
    // The expected data ends at the cut, so the byte repeated on the card is the last one kept,
    // not the last one in the module.
    kept.resize(65534);
    ExpectOnCard(memory, 0, kept);
  }
}

TEST(Loader, MissingFileOrFailedSeekLoadsNothing) {
  struct Case { const char* name; uint32_t offset; };
  // The second case opens an existing file but asks for an offset at which the seek fails, so the
  // file has to be closed again on that path.
  for (Case c : {Case{"absent.mod", 0}, Case{"there.mod", 0x80000000u}}) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.WriteFile("there.mod", ModuleBuilder().Build());
    rig.Run([&] {
      // These values stand for an earlier module's state; finding them again afterwards shows that
      // the load stopped before writing to the tables.
      module.channelCount = 8;
      module.masterVolume = 20;
      moduleHeader.songLength = 42;
      sampleTable.length[0] = 1234;
      loader.patternSeg = 0x4321;
      SetRow(5);
      uint32_t freeBefore = rig.Machine().DosServices().FreeParagraphs();
      EXPECT_EQ(LoadModuleFile(c.name, c.offset), 1);
      EXPECT_EQ(rig.Machine().DosServices().FreeParagraphs(), freeBefore);
    });
    EXPECT_EQ(module.loadError, 1);
    EXPECT_TRUE(rig.Card().log.empty());
    EXPECT_EQ(rig.Machine().DosServices().OpenFileCount(), 0);
    EXPECT_EQ(module.channelCount, 8);
    EXPECT_EQ(module.masterVolume, 20);
    EXPECT_EQ(moduleHeader.songLength, 42);
    EXPECT_EQ(sampleTable.length[0], 1234);
    EXPECT_EQ(loader.patternSeg, 0x4321);
    EXPECT_EQ(GetRow(), 63) << "the song position is reset before the open";
    EXPECT_EQ(GetOrder(), 255);
  }
}

TEST(Loader, RefusedBlocksGiveResult3AndLeaveTheStatedState) {
  ModuleBuilder b("8CHN");
  b.Song(1, 0, {0}).Order(1, 1);  // two patterns of 2 KB
  b.SetSample(1, {.words = 100});
  std::vector<uint8_t> image = b.Build();
  struct Case { const char* what; uint32_t dosFreeBytes; bool patternsRead; };
  // The patterns need 4096 bytes, so 3000 refuses the first block. With 40000 they fit and the
  // sample block is refused, although the only sample has 200 bytes; its size does not follow from
  // the sample.
  for (Case c : {Case{"pattern block", 3000, false}, Case{"sample block", 40000, true}}) {
    SCOPED_TRACE(c.what);
    machine::MachineConfig config;
    config.dosFreeBytes = c.dosFreeBytes;
    Rig rig(config);
    rig.WriteFile("big.mod", image);
    rig.Run([&] {
      sampleTable.length[0] = 1234;
      loader.patternSeg = 0x4321;
      uint32_t freeBefore = rig.Machine().DosServices().FreeParagraphs();
      EXPECT_EQ(LoadModuleFile("big.mod", 0), 3);
      EXPECT_EQ(rig.Machine().DosServices().FreeParagraphs(), freeBefore) << "a block was kept";
      if (c.patternsRead) {
        // The pattern block has been given back by now, yet its contents are still there because
        // nothing has used the memory since. This must be read before anything else allocates.
        EXPECT_EQ(Slice(image, 1084, 4096), PatternMemory(4096));
      }
    });
    EXPECT_EQ(module.loadError, 3);
    EXPECT_EQ(rig.Machine().DosServices().OpenFileCount(), 0);
    EXPECT_EQ(module.channelCount, 8);
    EXPECT_EQ(module.masterVolume, 32);
    EXPECT_EQ(moduleHeader.orderTable[1], 1);
    // The header and channel count are already the new module's, while the sample table still
    // holds the old value: it is filled only after both blocks are granted.
    EXPECT_EQ(sampleTable.length[0], 1234);
    if (!c.patternsRead) {
      EXPECT_EQ(loader.patternSeg, 0x4321);
    }
    EXPECT_TRUE(SameAccesses(Pans(8).Accesses(), rig.Card().log)) << "only the pans reach the card";
  }
}

}  // namespace
