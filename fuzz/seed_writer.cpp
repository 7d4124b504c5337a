// Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/) from small
// modules, card sessions and picture files made here: run it with the
// corpus folder as its argument after changing a target's input format.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder / name).c_str(), "wb");
  // fclose is checked too, because buffered bytes may fail to reach the disk only then.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "seed_writer: cannot write %s\n", (folder / name).c_str());
    std::exit(1);
  }
}

Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// --- modules -------------------------------------------------------------

struct Sample {
  uint16_t words;
  uint8_t finetune, volume;
  uint16_t loopStart, loopLength;  // as stored
  uint16_t dataWords;              // how much data the file holds (short of words: a cut file)
};

// One 4-byte pattern entry. The period must fit 12 bits and the effect 4, or Build mixes them into
// the sample number's bits.
struct Cell {
  int pattern, row, channel;
  uint8_t sample;
  uint16_t period;
  uint8_t effect, param;
};

// Collects samples and cells, which Build then lays out in file order. Cells number the samples
// from 1 in the order they were added, and 0 names none. Of two cells put in the same place, the
// later one wins.
class Module {
 public:
  // signature: nullptr for the 15-sample layout.
  Module(const char* signature, int channels, std::vector<uint8_t> orders)
      : signature_(signature), channels_(channels), orders_(std::move(orders)) {}
  Module& Add(Sample s) { samples_.push_back(s); return *this; }
  Module& Put(Cell c) { cells_.push_back(c); return *this; }

  Bytes Build() const {
    const bool long31 = signature_ != nullptr;
    // Title, sample headers, song data and signature: 20 + 31 * 30 + 130 + 4 = 1084, or 20 + 15 *
    // 30 + 130 = 600 without a signature.
    Bytes m(long31 ? 1084 : 600, 0);
    std::memcpy(m.data(), "brontile fuzz seed", 18);
    for (size_t i = 0; i < samples_.size(); ++i) {
      uint8_t* h = &m[20 + 30 * i];
      const Sample& s = samples_[i];
      h[22] = uint8_t(s.words >> 8), h[23] = uint8_t(s.words);
      h[24] = s.finetune, h[25] = s.volume;
      h[26] = uint8_t(s.loopStart >> 8), h[27] = uint8_t(s.loopStart);
      h[28] = uint8_t(s.loopLength >> 8), h[29] = uint8_t(s.loopLength);
    }
    const size_t song = long31 ? 950 : 470;
    m[song] = uint8_t(orders_.size());
    m[song + 1] = 0x7F;
    uint8_t highest = 0;
    for (size_t i = 0; i < orders_.size(); ++i) {
      m[song + 2 + i] = orders_[i];
      highest = std::max(highest, orders_[i]);
    }
    if (long31) std::memcpy(&m[1080], signature_, 4);
    const size_t patterns = m.size();
    // Makes room for the patterns up to the highest one ordered, 64 rows of 4 bytes per channel:
    // orders 0, 1, 0 with 4 channels need 2 * 1024 bytes. Cells must stay within these patterns.
    m.resize(patterns + (highest + 1u) * 256u * channels_, 0);
    for (const Cell& c : cells_) {
      uint8_t* at = &m[patterns + (size_t(c.pattern) * 64 + c.row) * channels_ * 4 + c.channel * 4];
      // The sample number is split around the period: sample 1, period 428 (0x1AC), effect 0xC and
      // param 0x30 become 01 AC 1C 30.
      at[0] = uint8_t((c.sample & 0xF0) | (c.period >> 8));
      at[1] = uint8_t(c.period);
      at[2] = uint8_t((c.sample & 0x0F) << 4 | c.effect);
      at[3] = c.param;
    }
    for (const Sample& s : samples_) {
      // Up to 2 words count as an empty sample, as in BoundSamples; data stored for one would
      // shift the samples after it.
      if (s.words <= 2) continue;
      for (uint32_t k = 0; k < 2u * s.dataWords; ++k) m.push_back(uint8_t((k * 37) ^ (k >> 3)));  // a rough wave
    }
    return m;
  }

 private:
  const char* signature_;
  int channels_;
  std::vector<uint8_t> orders_;
  std::vector<Sample> samples_;
  std::vector<Cell> cells_;
};

// Four channels through most effects, two patterns, a jump and a break.
Bytes EffectsModule() {
  Module m("M.K.", 4, {0, 1, 0});
  // Each loop ends inside its sample (4 + 20 of 32 words in the first), and the fourth sample,
  // with 2 words, adds no data.
  m.Add({32, 0, 64, 4, 20, 32}).Add({20, 0, 40, 0, 0, 20}).Add({40, 5, 50, 10, 20, 40}).Add({2, 0, 30, 0, 0, 2});
  const Cell cells[] = {
      {0, 0, 0, 1, 428, 0x0, 0x37}, {0, 0, 1, 2, 214, 0x1, 0x04}, {0, 0, 2, 3, 856, 0x2, 0x08},
      {0, 0, 3, 1, 320, 0xC, 0x20},
      {0, 1, 0, 0, 214, 0x3, 0x10}, {0, 1, 1, 0, 0, 0x4, 0x48}, {0, 1, 2, 0, 0, 0xA, 0x0F},
      {0, 1, 3, 2, 428, 0x9, 0x01},
      {0, 2, 0, 0, 0, 0x5, 0x02}, {0, 2, 1, 0, 0, 0x6, 0x20}, {0, 2, 2, 0, 0, 0xE, 0x13},
      {0, 2, 3, 0, 0, 0xE, 0x25},
      {0, 3, 0, 1, 428, 0xE, 0x92}, {0, 3, 1, 0, 0, 0xE, 0xC1}, {0, 3, 2, 3, 302, 0xE, 0xD2},
      {0, 3, 3, 0, 0, 0xE, 0xA4},
      {0, 4, 0, 0, 0, 0xF, 0x03}, {0, 4, 1, 0, 0, 0xF, 0x96}, {0, 4, 2, 0, 0, 0xE, 0xB2},
      {0, 4, 3, 4, 508, 0x8, 0x00},
      {0, 5, 0, 2, 1000, 0x7, 0x44}, {0, 5, 1, 0, 0, 0xB, 0x01},
      {1, 0, 0, 1, 113, 0x0, 0x12}, {1, 0, 1, 3, 907, 0x2, 0xFF}, {1, 0, 2, 2, 0, 0x9, 0xFF},
      {1, 0, 3, 0, 0, 0xC, 0x50},
      {1, 1, 0, 0, 0, 0xF, 0x20}, {1, 1, 1, 0, 0, 0xD, 0x4A},
  };
  for (const Cell& c : cells) m.Put(c);
  return m.Build();
}

Bytes ShortLayoutModule() {
  Module m(nullptr, 4, {0});
  m.Add({24, 0, 64, 4, 8, 24}).Add({16, 3, 20, 0, 0, 16});
  m.Put({0, 0, 0, 1, 428, 0xC, 0x30}).Put({0, 0, 1, 2, 240, 0x0, 0x47}).Put({0, 2, 0, 2, 0, 0xA, 0x20});
  return m.Build();
}

// The channel count must be the one the signature implies, since it sets where the sample data
// begins. Each channel gets its own period and param: in channel 7 they are 428 - 280 = 148 and
// 0x70.
Bytes ManyChannelModule(const char* signature, int channels) {
  Module m(signature, channels, {0});
  m.Add({16, 0, 64, 0, 16, 16});
  for (int c = 0; c < channels; ++c) m.Put({0, 0, c, 1, uint16_t(428 - 40 * c), 0x0, uint8_t(0x10 * c)});
  m.Put({0, 1, channels - 1, 0, 0, 0xD, 0x00});
  return m.Build();
}

// A sample that declares more than the 16-bit length holds, in a file cut
// short of it.
Bytes LongSampleModule() {
  Module m("M.K.", 4, {0});
  // Declares 80000 bytes but stores 16000. From the 18128-byte module and a slack of 1024,
  // BoundSamples leaves the first sample 19152 - 2108 = 17044 bytes; that uses up the room, so the
  // second becomes empty.
  m.Add({40000, 0, 64, 100, 39000, 8000}).Add({10, 0, 64, 0, 0, 10});
  m.Put({0, 0, 0, 1, 428, 0x9, 0x80});
  return m.Build();
}

// --- card sessions ---------------------------------------------------------

class Session {
 public:
  enum Kind : uint8_t { kIn8 = 0, kOut8 = 1, kIn16 = 2, kOut16 = 3 };
  // Packs one record as the card fuzzer unpacks it. The offset must be 0x000-0x00F or 0x100-0x10F,
  // as its other bits are dropped. An 8-bit write to 0x103 starts with 0x20 | 0x10 | 0x03 = 0x33.
  Session& Access(Kind kind, uint16_t offset, uint16_t value = 0, uint8_t pause = 0, bool longPause = false) {
    bytes_.push_back(uint8_t((longPause ? 0x80 : 0) | kind << 5 | (offset & 0x100 ? 0x10 : 0) | (offset & 0x0F)));
    bytes_.push_back(uint8_t(value));
    bytes_.push_back(uint8_t(value >> 8));
    bytes_.push_back(pause);
    return *this;
  }
  // The register number goes first because the data port acts on whichever register is selected.
  // Each of these four helpers costs two records, or 8 bytes.
  Session& Reg8(uint8_t reg, uint8_t v) { return Access(kOut8, 0x103, reg).Access(kOut8, 0x105, v); }
  Session& Reg16(uint8_t reg, uint16_t v) { return Access(kOut8, 0x103, reg).Access(kOut16, 0x104, v); }
  Session& Read8(uint8_t reg) { return Access(kOut8, 0x103, reg).Access(kIn8, 0x105); }
  Session& Read16(uint8_t reg) { return Access(kOut8, 0x103, reg).Access(kIn16, 0x104); }
  Session& Voice(uint8_t v) { return Access(kOut8, 0x102, v); }
  // Splits a 20-bit address over a register pair: bits 7-19 go to the first, bits 0-6 to the top
  // of the second. For 0x40017 that is 0x0800 and 0x2E00.
  Session& Location(uint8_t high, uint32_t address) {
    return Reg16(high, uint16_t(address >> 7 & 0x1FFF)).Reg16(uint8_t(high + 1), uint16_t(address << 9));
  }
  Session& Wait(uint8_t times) {
    // Each turn is the longest pause a record can hold, 64 * 255 + 1 = 16321 clocks. The fuzzer
    // stops reading records after kPitHz / 10 clocks, so too many waits cut off the accesses
    // behind them.
    for (uint8_t i = 0; i < times; ++i) Access(kIn8, 0x006, 0, 255, true);
    return *this;
  }
  Session& Reset(uint8_t activeVoicesRegister) {
    Reg8(0x4C, 0).Reg8(0x4C, 1).Reg8(0x0E, activeVoicesRegister).Reg8(0x4C, 3);
    return Access(kOut8, 0x000, 0);
  }
  // Sends the full address for every byte, so each one costs 5 records, or 20 bytes; 204 sample
  // bytes nearly fill the fuzzer's 4096-byte limit.
  Session& Upload(uint32_t address, int count) {
    for (int k = 0; k < count; ++k)
      Reg16(0x43, uint16_t(address + k)).Reg8(0x44, uint8_t((address + k) >> 16)).Access(kOut8, 0x107, uint8_t(k * 29));
    return *this;
  }
  const Bytes& Bytes_() const { return bytes_; }

 private:
  Bytes bytes_;
};

Bytes LoopingVoice() {
  Session s;
  s.Reset(0xCD).Upload(0, 32).Voice(0).Reg8(0x0C, 3).Reg8(0x06, 63);
  // The end at 30 lies inside the 32 bytes uploaded. Control register 0x00 is written after the
  // positions, so the voice starts with them in place.
  s.Location(0x02, 4).Location(0x04, 30).Location(0x0A, 0).Reg16(0x01, 0x0400).Reg16(0x09, 0xE000);
  s.Reg8(0x0D, 0).Reg8(0x00, 0x08).Wait(3).Read16(0x8A).Read16(0x8B).Read8(0x8F).Access(Session::kIn8, 0x006);
  return s.Bytes_();
}

Bytes RampsAndManyVoices() {
  Session s;
  s.Reset(0xDF).Upload(0x100, 16);
  // Bits 0 and 1 of v pick the two control values independently, so the four voices cover every
  // pairing, each starting one byte further on.
  for (uint8_t v = 0; v < 4; ++v) {
    s.Voice(v).Location(0x02, 0x100).Location(0x04, 0x10F).Location(0x0A, 0x100 + v);
    s.Reg16(0x07, 0x4000).Reg16(0x08, 0xF000).Reg8(0x06, uint8_t(0x40 * v + 10));
    s.Reg8(0x0D, uint8_t(v & 1 ? 0x40 | 0x18 : 0x08)).Reg8(0x00, uint8_t(v & 2 ? 0x18 : 0x28));
  }
  s.Wait(4).Read8(0x8D).Read8(0x80).Read8(0x8F).Reg8(0x0E, 0xC0).Wait(2);
  return s.Bytes_();
}

Bytes SixteenBitVoiceAndGlobals() {
  Session s;
  s.Reset(0xCD).Upload(0x40000, 24).Reg8(0x41, 0x01).Reg8(0x45, 0x0C).Reg8(0x46, 0x80).Reg8(0x49, 0x01);
  s.Voice(5).Location(0x0A, 0x40000).Location(0x04, 0x40017).Reg16(0x01, 0x2000).Reg16(0x09, 0xD000);
  // The last access reads sample memory where the upload left the address, at 0x40017.
  s.Reg8(0x00, 0x04 | 0x20).Wait(2).Read8(0x41).Read8(0x49).Read8(0x45).Access(Session::kIn8, 0x107);
  return s.Bytes_();
}

// --- picture files ---------------------------------------------------------

Bytes Picture(uint16_t width, uint16_t height, uint8_t shade) {
  // An entry is 10 header bytes, 768 palette bytes and one byte per pixel, with both sizes stored
  // low byte first: 16 by 12 gives 10 + 768 + 192 = 970 bytes.
  Bytes e(10, 0);
  e[4] = uint8_t(width), e[5] = uint8_t(width >> 8), e[6] = uint8_t(height), e[7] = uint8_t(height >> 8);
  for (int k = 0; k < 768; ++k) e.push_back(uint8_t((k * shade) & 63));
  for (uint32_t p = 0; p < uint32_t(width) * height; ++p) e.push_back(uint8_t(p * shade));
  return e;
}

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
  const Bytes six = ManyChannelModule("6CHN", 6), eight = ManyChannelModule("8CHN", 8);
  const Bytes octa = ManyChannelModule("OCTA", 8), flt4 = ManyChannelModule("FLT4", 4);

  // loader: the first byte chooses the source (0 file, 1 memory, 2 both).
  Write(root / "loader", "effects-both", Prefixed(2, effects));
  Write(root / "loader", "short-layout-file", Prefixed(0, shortLayout));
  Write(root / "loader", "6chn-memory", Prefixed(1, six));
  Write(root / "loader", "8chn-both", Prefixed(2, eight));
  Write(root / "loader", "octa-file", Prefixed(0, octa));
  Write(root / "loader", "flt4-memory", Prefixed(1, flt4));
  Write(root / "loader", "long-sample-cut-file", Prefixed(0, LongSampleModule()));
  // Ends inside pattern 0: 416 bytes past the 1084-byte header, after 26 whole rows of 16 bytes.
  Bytes cut(effects.begin(), effects.begin() + 1500);
  Write(root / "loader", "cut-in-the-patterns-memory", Prefixed(1, cut));

  // playback: the first byte gives the ticks less one, bit 7 the real card.
  Write(root / "playback", "effects-64-ticks", Prefixed(63, effects));
  Write(root / "playback", "effects-real-card-16-ticks", Prefixed(0x80 | 15, effects));
  Write(root / "playback", "short-layout-20-ticks", Prefixed(19, shortLayout));
  Write(root / "playback", "6chn-real-card-8-ticks", Prefixed(0x80 | 7, six));
  Write(root / "playback", "8chn-8-ticks", Prefixed(7, eight));

  Write(root / "card", "looping-voice", LoopingVoice());
  Write(root / "card", "ramps-and-32-voices", RampsAndManyVoices());
  Write(root / "card", "16-bit-voice-and-globals", SixteenBitVoiceAndGlobals());

  Write(root / "picture", "one-small", Picture(16, 12, 3));
  // 320 is the greatest width that the picture fuzzer passes to DrawPicture.
  Write(root / "picture", "two-and-a-wide-one", Concat({Picture(8, 8, 5), Picture(320, 20, 7)}));
  // One entry more than the four slots the picture fuzzer asks for.
  Write(root / "picture", "five-entries", Concat({Picture(4, 4, 1), Picture(2, 3, 2), Picture(10, 1, 3),
                                                  Picture(1, 10, 4), Picture(6, 6, 9)}));
  const Bytes whole = Picture(20, 20, 11);
  // Header and palette take 778 bytes, so 122 of the 400 pixels remain.
  Write(root / "picture", "cut-short", Bytes(whole.begin(), whole.begin() + 900));
  return 0;
}
