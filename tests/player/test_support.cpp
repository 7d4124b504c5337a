#include "test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/runtime.h"
#include "player/player_state.h"

namespace player_test {

ModuleBuilder::ModuleBuilder(std::string signature) : signature_(std::move(signature)) {
  channels_ = signature_ == "6CHN" ? 6 : (signature_ == "8CHN" || signature_ == "OCTA") ? 8 : 4;
  samples_.resize(SampleCount());
}

ModuleBuilder& ModuleBuilder::Song(uint8_t length, uint8_t restart, const std::vector<uint8_t>& orders) {
  songLength_ = length;
  restart_ = restart;
  for (size_t i = 0; i < orders.size() && i < 128; ++i) orders_[i] = orders[i];
  return *this;
}

ModuleBuilder& ModuleBuilder::Order(int index, uint8_t pattern) {
  orders_[index] = pattern;
  return *this;
}

ModuleBuilder& ModuleBuilder::SetSample(int number, const Sample& sample) {
  samples_.at(number - 1) = sample;
  Sample& s = samples_[number - 1];
  if (s.words > 2 && s.data.empty()) {
    s.data.resize(size_t(s.words) * 2);
    for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = uint8_t(number * 37 + i * 11 + (i >> 8));
  }
  return *this;
}

int ModuleBuilder::PatternCount() const {
  int highest = 0;
  for (uint8_t o : orders_) highest = std::max<int>(highest, o);
  return highest + 1;
}

ModuleBuilder& ModuleBuilder::Cell(int pattern, int row, int channel, uint16_t sample, uint16_t period,
                                   uint8_t effect, uint8_t param) {
  if (patterns_.size() <= size_t(pattern)) patterns_.resize(pattern + 1);
  std::vector<uint8_t>& p = patterns_[pattern];
  p.resize(size_t(channels_) * 256);
  uint8_t* cell = &p[size_t(row) * channels_ * 4 + size_t(channel) * 4];
  cell[0] = uint8_t((sample & 0xF0) | ((period >> 8) & 0x0F));
  cell[1] = uint8_t(period);
  cell[2] = uint8_t(((sample & 0x0F) << 4) | (effect & 0x0F));
  cell[3] = param;
  return *this;
}

uint32_t ModuleBuilder::SampleDataOffset(int number) const {
  uint32_t at = PatternDataOffset() + uint32_t(PatternCount()) * channels_ * 256;
  for (int s = 1; s < number; ++s)
    if (samples_[s - 1].words > 2) at += uint32_t(samples_[s - 1].words) * 2;
  return at;
}

std::vector<uint8_t> ModuleBuilder::SampleBytes(int number) const { return samples_.at(number - 1).data; }

std::vector<uint8_t> ModuleBuilder::Build() const {
  std::vector<uint8_t> image(signature_.empty() ? 600 : 1084, 0);
  const char name[] = "test song";
  std::copy(name, name + sizeof name - 1, image.begin());
  for (int s = 0; s < SampleCount(); ++s) {
    uint8_t* h = &image[20 + 30 * s];
    const Sample& sample = samples_[s];
    h[22] = uint8_t(sample.words >> 8);
    h[23] = uint8_t(sample.words);
    h[24] = sample.finetune;
    h[25] = sample.volume;
    h[26] = uint8_t(sample.loopStart >> 8);
    h[27] = uint8_t(sample.loopStart);
    h[28] = uint8_t(sample.loopLength >> 8);
    h[29] = uint8_t(sample.loopLength);
  }
  size_t song = signature_.empty() ? 470 : 950;
  image[song] = songLength_;
  image[song + 1] = restart_;
  std::copy(orders_, orders_ + 128, image.begin() + long(song) + 2);
  if (!signature_.empty()) std::copy(signature_.begin(), signature_.begin() + 4, image.begin() + 1080);
  for (int p = 0; p < PatternCount(); ++p) {
    std::vector<uint8_t> empty(size_t(channels_) * 256, 0);
    const std::vector<uint8_t>& data = size_t(p) < patterns_.size() && !patterns_[p].empty() ? patterns_[p] : empty;
    image.insert(image.end(), data.begin(), data.end());
  }
  for (const Sample& s : samples_)
    if (s.words > 2) image.insert(image.end(), s.data.begin(), s.data.end());
  return image;
}

std::string Describe(const PortAccess& a) {
  const char* kind = a.kind == PortAccess::kOut8 ? "out8" : a.kind == PortAccess::kOut16 ? "out16"
                   : a.kind == PortAccess::kIn8  ? "in8"  : "in16";
  char text[48];
  std::snprintf(text, sizeof text, "%s 0x%x 0x%x", kind, a.port, a.value);
  return text;
}

uint8_t PortRecorder::In8(uint16_t port, machine::Clocks) {
  log.push_back({PortAccess::kIn8, port, 0});
  return 0;
}

void PortRecorder::Out8(uint16_t port, uint8_t value, machine::Clocks) {
  log.push_back({PortAccess::kOut8, port, value});
  if ((port & 0xF0F) == 0x303) selected_ = value;
}

uint16_t PortRecorder::In16(uint16_t port, machine::Clocks) {
  uint16_t value = selected_ == 0x8A ? locationHigh : selected_ == 0x8B ? locationLow : 0;
  log.push_back({PortAccess::kIn16, port, value});
  return value;
}

void PortRecorder::Out16(uint16_t port, uint16_t value, machine::Clocks) {
  log.push_back({PortAccess::kOut16, port, value});
}

CardSequence& CardSequence::Select(uint8_t voice) { return Out(0x102, voice); }

CardSequence& CardSequence::Reg8(uint8_t reg, uint8_t value) { return Out(0x103, reg).Out(0x105, value); }

CardSequence& CardSequence::Reg16(uint8_t reg, uint16_t value) {
  Out(0x103, reg);
  accesses_.push_back({PortAccess::kOut16, uint16_t(base_ + 0x104), value});
  return *this;
}

CardSequence& CardSequence::Read8(uint8_t reg) { return Out(0x103, reg).In(0x105); }

CardSequence& CardSequence::Read16(uint8_t reg) {
  Out(0x103, uint8_t(reg + 0x80));
  accesses_.push_back({PortAccess::kIn16, uint16_t(base_ + 0x104), 0});
  return *this;
}

CardSequence& CardSequence::Settle() {
  for (int i = 0; i < 6; ++i) In(0x000);
  return *this;
}

CardSequence& CardSequence::Location(uint8_t high, uint32_t address) {
  Reg16(high, uint16_t((address & 0xFFFFF) >> 7));
  return Reg16(uint8_t(high + 1), uint16_t((address & 0x7F) << 9));
}

CardSequence& CardSequence::SampleByte(uint32_t address, uint8_t value) {
  Reg16(0x43, uint16_t(address));
  Reg8(0x44, uint8_t(address >> 16));
  return Out(0x107, value);
}

CardSequence& CardSequence::Out(uint16_t offset, uint8_t value) {
  accesses_.push_back({PortAccess::kOut8, uint16_t(base_ + offset), value});
  return *this;
}

CardSequence& CardSequence::In(uint16_t offset) {
  accesses_.push_back({PortAccess::kIn8, uint16_t(base_ + offset), 0});
  return *this;
}

::testing::AssertionResult SameAccesses(const std::vector<PortAccess>& expected,
                                        const std::vector<PortAccess>& actual) {
  size_t n = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (!(expected[i] == actual[i]))
      return ::testing::AssertionFailure() << "access " << i << ": expected " << Describe(expected[i]) << ", got "
                                           << Describe(actual[i]);
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << expected.size() << " accesses expected, " << actual.size()
                                         << " made; first extra: "
                                         << Describe(expected.size() > n ? expected[n] : actual[n]);
  return ::testing::AssertionSuccess();
}

Rig::Rig(machine::MachineConfig config) {
  char pattern[] = "/tmp/player_test_XXXXXX";
  directory_ = mkdtemp(pattern);
  config.currentDirectory = directory_;
  machine_ = std::make_unique<machine::Machine>(config);
  // Wide enough for the base ports the tests choose (0x210 to 0x260).
  machine_->Bus().Claim(0x210, 0x26F, &recorder_);
  machine_->Bus().Claim(0x310, 0x36F, &recorder_);
}

Rig::~Rig() {
  machine_.reset();
  std::filesystem::remove_all(directory_);
}

void Rig::Run(const std::function<void()>& body) {
  player::PlayerPowerOn();
  machine::ProgramResult result = machine_->Run(platform::AsProgram(body));
  ASSERT_EQ(result.reason, machine::StopReason::kExited) << result.fault;
}

void Rig::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(directory_ + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

platform::FarPtr PlaceImage(const std::vector<uint8_t>& image) {
  platform::DosResult block = platform::DosAllocate(uint16_t((image.size() + 15) / 16));
  EXPECT_EQ(block.error, 0) << "no room for the image";
  platform::FarPtr start = platform::MakeFar(block.value, 0);
  for (size_t done = 0; done < image.size();) {
    uint16_t piece = uint16_t(std::min<size_t>(image.size() - done, 0x8000));
    platform::CopyToFar(platform::FarAdvance(start, uint32_t(done)), image.data() + done, piece);
    done += piece;
  }
  return start;
}

void RunUntilMs(machine::Machine& m, uint32_t ms) {
  while (player::tickClock.msCounter < ms) m.WaitUntil(m.Now() + 64);
}

std::vector<std::vector<long>> NumberLines(const std::string& text) {
  std::vector<std::vector<long>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<long> values;
    long v;
    while (fields >> v) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

}  // namespace player_test
