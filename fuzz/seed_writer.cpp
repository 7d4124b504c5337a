// Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/) from small
// modules, card sessions and picture files made here: run it with the
// corpus folder as its argument after changing a target's input format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/protracker_effects.h"
#include "platform/hw/gf1.h"
#include "tools/module_writer/module_writer.h"

namespace {

using namespace protracker;
namespace gf1 = platform::gf1;
using Bytes = std::vector<uint8_t>;

// Opens the file for writing from empty, so a second run replaces a seed of the same name. The
// result of fclose is checked too, because buffered bytes may fail to reach the disk only there.
// On failure the whole program ends with status 1, so later seeds are not written.
void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder / name).c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "seed_writer: cannot write %s\n", (folder / name).c_str());
    std::exit(1);
  }
}

// Puts the byte that the loader and playback targets read as their settings in front of the
// module, which those targets then take from the second byte on.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// --- modules -------------------------------------------------------------

struct Sample {
  // Lengths count 16-bit words, so 32 here stands for 64 bytes.
  uint16_t words;
  uint8_t finetune, volume;
  uint16_t loopStart, loopLength;  // as stored
  uint16_t dataWords;              // how much data the file holds (short of words: a cut file)
};

// One pattern entry. BuildModule starts from an otherwise untouched module, so only positions that
// differ from its default need a cell; if two cells name the same position, the later one wins.
struct Cell {
  int pattern, row, channel;
  uint8_t sample;
  uint16_t period;
  protracker::Effect effect;
  uint8_t param;
};

// signature: empty for the 15-sample layout.
Bytes BuildModule(const std::string& signature, const std::vector<uint8_t>& orders, const std::vector<Sample>& samples,
                  const std::vector<Cell>& cells) {
  module_writer::Module m;
  m.title = "brontile fuzz seed";
  m.signature = signature;
  for (const Sample& s : samples) {
    module_writer::Sample stored{"", s.words, s.finetune, s.volume, s.loopStart, s.loopLength, {}};
    // A sample of two words or fewer gets no data, whatever dataWords says. Longer ones get two
    // bytes per word, each cut to its low eight bits: k = 8 gives 296 xor 1 = 297, stored as 41.
    if (s.words > 2)
      for (uint32_t k = 0; k < 2u * s.dataWords; ++k) stored.data.push_back(uint8_t((k * 37) ^ (k >> 3)));  // a rough wave
    m.samples.push_back(stored);
  }
  // The length must fit a byte, and the orders must fit the module's table, since the copy below
  // does not check for room.
  m.songLength = uint8_t(orders.size());
  m.restart = 0x7F;
  std::copy(orders.begin(), orders.end(), m.orders.begin());
  for (const Cell& c : cells) m.At(c.pattern, c.row, c.channel) = {c.sample, c.period, c.effect, c.param};
  return module_writer::Encode(m);
}

// Four channels through most effects, two patterns, a jump and a break.
Bytes EffectsModule() {
  // Cells refer to these samples by number from 1. In the first three the loop ends inside the
  // sample, the first one's at 4 + 20 = 24 of 32 words.
  const std::vector<Sample> samples = {{32, 0, 64, 4, 20, 32}, {20, 0, 40, 0, 0, 20}, {40, 5, 50, 10, 20, 40},
                                       {2, 0, 30, 0, 0, 2}};
  // Several values lie beyond ProTracker's usual range: the periods 907 and 1000 are above 856,
  // volume 50h is 80 where 64 is full, and the break parameter 4Ah has a low digit that is not
  // decimal. The speed commands fall on both sides of 20h, where ProTracker changes from ticks per
  // row to tempo, and one is exactly 20h.
  const std::vector<Cell> cells = {
      {0, 0, 0, 1, 428, kArpeggio, 0x37}, {0, 0, 1, 2, 214, kPortamentoUp, 0x04}, {0, 0, 2, 3, 856, kPortamentoDown, 0x08},
      {0, 0, 3, 1, 320, kSetVolume, 0x20},
      {0, 1, 0, 0, 214, kTonePortamento, 0x10}, {0, 1, 1, 0, 0, kVibrato, 0x48}, {0, 1, 2, 0, 0, kVolumeSlide, 0x0F},
      {0, 1, 3, 2, 428, kSampleOffset, 0x01},
      {0, 2, 0, 0, 0, kTonePortamentoVolumeSlide, 0x02}, {0, 2, 1, 0, 0, kVibratoVolumeSlide, 0x20}, {0, 2, 2, 0, 0, kExtended, ExtendedParam(kFinePortamentoUp, 3)},
      {0, 2, 3, 0, 0, kExtended, ExtendedParam(kFinePortamentoDown, 5)},
      {0, 3, 0, 1, 428, kExtended, ExtendedParam(kRetrigger, 2)}, {0, 3, 1, 0, 0, kExtended, ExtendedParam(kNoteCut, 1)}, {0, 3, 2, 3, 302, kExtended, ExtendedParam(kNoteDelay, 2)},
      {0, 3, 3, 0, 0, kExtended, ExtendedParam(kFineVolumeUp, 4)},
      {0, 4, 0, 0, 0, kSetSpeed, 0x03}, {0, 4, 1, 0, 0, kSetSpeed, 0x96}, {0, 4, 2, 0, 0, kExtended, ExtendedParam(kFineVolumeDown, 2)},
      {0, 4, 3, 4, 508, kSetPanning, 0x00},
      {0, 5, 0, 2, 1000, kTremolo, 0x44}, {0, 5, 1, 0, 0, kPositionJump, 0x01},
      {1, 0, 0, 1, 113, kArpeggio, 0x12}, {1, 0, 1, 3, 907, kPortamentoDown, 0xFF}, {1, 0, 2, 2, 0, kSampleOffset, 0xFF},
      {1, 0, 3, 0, 0, kSetVolume, 0x50},
      {1, 1, 0, 0, 0, kSetSpeed, 0x20}, {1, 1, 1, 0, 0, kPatternBreak, 0x4A},
  };
  // The order list names pattern 0 twice, so the song is three positions long with two patterns
  // stored.
  return BuildModule("M.K.", {0, 1, 0}, samples, cells);
}

Bytes ShortLayoutModule() {
  return BuildModule("", {0}, {{24, 0, 64, 4, 8, 24}, {16, 3, 20, 0, 0, 16}},
                     {{0, 0, 0, 1, 428, kSetVolume, 0x30}, {0, 0, 1, 2, 240, kArpeggio, 0x47},
                      {0, 2, 0, 2, 0, kVolumeSlide, 0x20}});
}

// The signature alone decides how many channels get a note. Periods fall by 40 per channel, from
// 428 to 148 on the eighth; a count above 11 would take them below zero and wrap. The arpeggio
// parameter goes up by 10h per channel and is zero on the first. The break on row 1 is in the last
// channel, so it is found only when the full width of the row is read.
Bytes ManyChannelModule(const char* signature) {
  const int channels = module_writer::ChannelsOf(signature);
  std::vector<Cell> cells;
  for (int c = 0; c < channels; ++c) cells.push_back({0, 0, c, 1, uint16_t(428 - 40 * c), kArpeggio, uint8_t(0x10 * c)});
  cells.push_back({0, 1, channels - 1, 0, 0, kPatternBreak, 0x00});
  return BuildModule(signature, {0}, {{16, 0, 64, 0, 16, 16}}, cells);
}

// A sample that declares more than the 16-bit length holds, in a file cut
// short of it.
Bytes LongSampleModule() {
  // 40000 words are 80000 bytes, past the 65535 that 16 bits can count, while only 8000 words
  // (16000 bytes) of data are supplied. The loop, from 100 to 39100 words, and the sample offset
  // of 80h (128 * 256 = 32768 bytes) also reach beyond that data.
  return BuildModule("M.K.", {0}, {{40000, 0, 64, 100, 39000, 8000}, {10, 0, 64, 0, 0, 10}},
                     {{0, 0, 0, 1, 428, kSampleOffset, 0x80}});
}

// --- card sessions ---------------------------------------------------------

class Session {
 public:
  // The values are bit patterns: bit 0 set means a write, bit 1 set means 16 bits wide. Access
  // stores them in bits 5 and 6 of its first byte.
  enum Kind : uint8_t { kIn8 = 0, kOut8 = 1, kIn16 = 2, kOut16 = 3 };
  // Appends one four-byte record: flags, value low byte, value high byte, pause. A read carries a
  // value too, normally zero, so records keep one size. Of the offset only bit 8 and the low four
  // bits survive: an 8-bit write to offset 103h begins with 20h + 10h + 3 = 33h. Offsets with
  // other bits set would come out as a different port.
  Session& Access(Kind kind, uint16_t offset, uint16_t value = 0, uint8_t pause = 0, bool longPause = false) {
    bytes_.push_back(uint8_t((longPause ? 0x80 : 0) | kind << 5 | (offset & 0x100 ? 0x10 : 0) | (offset & 0x0F)));
    bytes_.push_back(uint8_t(value));
    bytes_.push_back(uint8_t(value >> 8));
    bytes_.push_back(pause);
    return *this;
  }
  // A register access takes two records, the select first, because the data ports act on whichever
  // register was selected last. Bytes go through the high data port and words through the 16-bit
  // one.
  Session& Reg8(uint8_t reg, uint8_t v) { return Select(reg).Access(kOut8, gf1::kDataHigh, v); }
  Session& Reg16(uint8_t reg, uint16_t v) { return Select(reg).Access(kOut16, gf1::kData16, v); }
  Session& Read8(uint8_t reg) { return Select(reg).Access(kIn8, gf1::kDataHigh); }
  Session& Read16(uint8_t reg) { return Select(reg).Access(kIn16, gf1::kData16); }
  Session& Select(uint8_t reg) { return Access(kOut8, gf1::kRegisterSelect, reg); }
  // The voice stays selected until the next call, so this must come before the voice registers it
  // is meant for.
  Session& Voice(uint8_t v) { return Access(kOut8, gf1::kVoiceSelect, v); }
  // Relies on the low half of each location having the register number right after its high half.
  Session& Location(uint8_t high, uint32_t address) {
    return Reg16(high, gf1::LocationHigh(address)).Reg16(uint8_t(high + 1), gf1::LocationLow(address));
  }
  Session& Wait(uint8_t times) {
    for (uint8_t i = 0; i < times; ++i) Access(kIn8, gf1::kIrqStatus, 0, 255, true);
    return *this;
  }
  // The order matters: the card is put into reset, released, given its voice count, and only then
  // has its converter turned on. The mix control is a port of its own, so it is written without
  // selecting a register.
  Session& Reset(uint8_t voices) {
    Reg8(gf1::kReset, 0).Reg8(gf1::kReset, gf1::kRun).Reg8(gf1::kActiveVoices, gf1::ActiveVoicesSetting(voices));
    Reg8(gf1::kReset, gf1::kRun | gf1::kConverterOn);
    return Access(kOut8, gf1::kMixControl, 0);
  }
  // Sets the full address anew for each byte, as writing card memory does not advance it. Address
  // 40000h splits into low word 0 and high byte 4. One uploaded byte costs five records, 20 bytes
  // of session, so counts are best kept small.
  Session& Upload(uint32_t address, int count) {
    for (int k = 0; k < count; ++k)
      Reg16(gf1::kMemoryAddressLow, uint16_t(address + k))
          .Reg8(gf1::kMemoryAddressHigh, uint8_t((address + k) >> 16))
          .Access(kOut8, gf1::kMemoryData, uint8_t(k * 29));
    return *this;
  }
  const Bytes& Bytes_() const { return bytes_; }

 private:
  Bytes bytes_;
};

Bytes LoopingVoice() {
  Session s;
  s.Reset(14).Upload(0, 32).Voice(0).Reg8(gf1::kPan, 3).Reg8(gf1::kRampRate, 63);
  // The voice starts at 0, ahead of its loop from 4 to 30, and the whole path stays within the 32
  // bytes uploaded. The voice control that sets it going is written after the locations, frequency
  // and volume.
  s.Location(gf1::kStartHigh, 4).Location(gf1::kEndHigh, 30).Location(gf1::kCurrentHigh, 0);
  s.Reg16(gf1::kFrequency, 0x0400).Reg16(gf1::kVolume, 0xE000);
  s.Reg8(gf1::kVolumeControl, 0).Reg8(gf1::kVoiceControl, gf1::kLoop).Wait(3);
  s.Read16(gf1::kReadSelect | gf1::kCurrentHigh).Read16(gf1::kReadSelect | gf1::kCurrentLow);
  s.Read8(gf1::kReadSelect | gf1::kInterruptSource).Access(Session::kIn8, gf1::kIrqStatus);
  return s.Bytes_();
}

Bytes RampsAndManyVoices() {
  Session s;
  s.Reset(32).Upload(0x100, 16);
  for (uint8_t v = 0; v < 4; ++v) {
    s.Voice(v).Location(gf1::kStartHigh, 0x100).Location(gf1::kEndHigh, 0x10F);
    s.Location(gf1::kCurrentHigh, 0x100 + v);
    // The rate's top two bits take the voice number while the lower six stay at 10, giving 10, 74,
    // 138 and 202.
    s.Reg16(gf1::kRampStart, 0x4000).Reg16(gf1::kRampEnd, 0xF000).Reg8(gf1::kRampRate, uint8_t(0x40 * v + 10));
    // Bit 0 of the voice number picks the ramp and bit 1 the wave, so the four voices cover each
    // pairing of the two ramps with the two waves.
    const uint8_t ramp = v & 1 ? gf1::kDecreasing | gf1::kLoop | gf1::kBidirectional : gf1::kLoop;
    const uint8_t wave = v & 2 ? gf1::kLoop | gf1::kBidirectional : gf1::kLoop | gf1::kIrqEnable;
    s.Reg8(gf1::kVolumeControl, ramp).Reg8(gf1::kVoiceControl, wave);
  }
  // These reads concern voice 3, the last one the loop selected.
  s.Wait(4).Read8(gf1::kReadSelect | gf1::kVolumeControl).Read8(gf1::kReadSelect | gf1::kVoiceControl);
  s.Read8(gf1::kReadSelect | gf1::kInterruptSource);
  s.Reg8(gf1::kActiveVoices, 0xC0).Wait(2);  // 1 voice: clamped to 14
  return s.Bytes_();
}

Bytes SixteenBitVoiceAndGlobals() {
  Session s;
  s.Reset(14).Upload(0x40000, 24).Reg8(gf1::kDmaControl, 0x01).Reg8(gf1::kTimerControl, 0x0C);
  s.Reg8(gf1::kTimer1Count, 0x80).Reg8(gf1::kSamplingControl, 0x01);
  // The end, 40017h, is the last of the 24 bytes uploaded. No start location is written, since
  // without the loop bit the voice does not return to one.
  s.Voice(5).Location(gf1::kCurrentHigh, 0x40000).Location(gf1::kEndHigh, 0x40017);
  s.Reg16(gf1::kFrequency, 0x2000).Reg16(gf1::kVolume, 0xD000);
  s.Reg8(gf1::kVoiceControl, gf1::kSixteenBit | gf1::kIrqEnable).Wait(2);
  // The final read fetches card memory at the address Upload left behind, that of its last byte.
  s.Read8(gf1::kDmaControl).Read8(gf1::kSamplingControl).Read8(gf1::kTimerControl).Access(Session::kIn8, gf1::kMemoryData);
  return s.Bytes_();
}

// --- picture files ---------------------------------------------------------

Bytes Picture(uint16_t width, uint16_t height, uint8_t shade) {
  // An entry is ten header bytes, 768 palette bytes and one byte per pixel, so 16 by 12 makes 10 +
  // 768 + 192 = 970 bytes. Width and height are stored low byte first at 4 and 6. Palette values
  // are masked to 63, the most a VGA colour component holds.
  Bytes e(10, 0);
  e[4] = uint8_t(width), e[5] = uint8_t(width >> 8), e[6] = uint8_t(height), e[7] = uint8_t(height >> 8);
  for (int k = 0; k < 768; ++k) e.push_back(uint8_t((k * shade) & 63));
  for (uint32_t p = 0; p < uint32_t(width) * height; ++p) e.push_back(uint8_t(p * shade));
  return e;
}

// Entries follow each other with no count or separator, so a reader has to find the next one from
// the size of the last.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seed_writer CORPUS_FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const Bytes effects = EffectsModule(), shortLayout = ShortLayoutModule();
  const Bytes six = ManyChannelModule("6CHN"), eight = ManyChannelModule("8CHN");
  const Bytes octa = ManyChannelModule("OCTA"), flt4 = ManyChannelModule("FLT4");

  // loader: the first byte chooses the source (0 file, 1 memory, 2 both).
  Write(root / "loader", "effects-both", Prefixed(2, effects));
  Write(root / "loader", "short-layout-file", Prefixed(0, shortLayout));
  Write(root / "loader", "6chn-memory", Prefixed(1, six));
  Write(root / "loader", "8chn-both", Prefixed(2, eight));
  Write(root / "loader", "octa-file", Prefixed(0, octa));
  Write(root / "loader", "flt4-memory", Prefixed(1, flt4));
  Write(root / "loader", "long-sample-cut-file", Prefixed(0, LongSampleModule()));
  // An M.K. header takes 1084 bytes, which leaves 416: the cut falls after 26 rows of 16 bytes in
  // the first pattern. The module must be at least 1500 bytes long for this range to be valid.
  Bytes cut(effects.begin(), effects.begin() + 1500);
  Write(root / "loader", "cut-in-the-patterns-memory", Prefixed(1, cut));

  // playback: the first byte gives the ticks less one, bit 7 the real card.
  Write(root / "playback", "effects-64-ticks", Prefixed(63, effects));
  // 15 is the largest count the real-card mode takes, as it keeps only the low four bits: 15 + 1 =
  // 16 ticks.
  Write(root / "playback", "effects-real-card-16-ticks", Prefixed(0x80 | 15, effects));
  Write(root / "playback", "short-layout-20-ticks", Prefixed(19, shortLayout));
  Write(root / "playback", "6chn-real-card-8-ticks", Prefixed(0x80 | 7, six));
  Write(root / "playback", "8chn-8-ticks", Prefixed(7, eight));

  Write(root / "card", "looping-voice", LoopingVoice());
  Write(root / "card", "ramps-and-32-voices", RampsAndManyVoices());
  Write(root / "card", "16-bit-voice-and-globals", SixteenBitVoiceAndGlobals());

  // Picture seeds carry no leading byte, because that target takes its whole input as the file.
  Write(root / "picture", "one-small", Picture(16, 12, 3));
  Write(root / "picture", "two-and-a-wide-one", Concat({Picture(8, 8, 5), Picture(320, 20, 7)}));
  // One entry more than the four slots the target asks for. The 10 by 1 and 1 by 10 pictures also
  // fall under the target's zoom limit at step 4, where 4 * 1 is less than 64.
  Write(root / "picture", "five-entries", Concat({Picture(4, 4, 1), Picture(2, 3, 2), Picture(10, 1, 3),
                                                  Picture(1, 10, 4), Picture(6, 6, 9)}));
  const Bytes whole = Picture(20, 20, 11);
  // Header and palette take 778 bytes, so 122 of the 400 pixels remain: six full rows and two
  // pixels.
  Write(root / "picture", "cut-short", Bytes(whole.begin(), whole.begin() + 900));
  return 0;
}
