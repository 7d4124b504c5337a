/*
 * Builds module images in memory and runs player code against them on a virtual PC. ModuleBuilder
 * gathers songs, cells and samples, and Build() turns them into file bytes. Rig owns the machine,
 * a temporary directory and the port recorder. Inside Rig::Run, PlaceImage moves an image into
 * emulated DOS memory and RunUntilMs lets the player's timer advance.
 */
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

ModuleBuilder::ModuleBuilder(std::string signature) {
  module_.title = "test song";
  module_.signature = std::move(signature);
  module_.restart = 0x7F;
  // The slot count follows from the signature, so this must come after the signature is set.
  samples_.resize(size_t(SampleCount()));
}

ModuleBuilder& ModuleBuilder::Song(uint8_t length, uint8_t restart, const std::vector<uint8_t>& orders) {
  module_.songLength = length;
  module_.restart = restart;
  // Orders beyond the module's table are dropped, and entries past the given list keep their
  // earlier values.
  for (size_t i = 0; i < orders.size() && i < module_.orders.size(); ++i) module_.orders[i] = orders[i];
  return *this;
}

ModuleBuilder& ModuleBuilder::Order(int index, uint8_t pattern) {
  module_.orders.at(size_t(index)) = pattern;
  return *this;
}

ModuleBuilder& ModuleBuilder::SetSample(int number, const Sample& sample) {
  samples_.at(number - 1) = sample;
  Sample& s = samples_[number - 1];
  if (s.words > 2 && s.data.empty()) {
    s.data.resize(size_t(s.words) * 2);
    // i * 11 repeats in its low byte every 256 bytes; i >> 8 shifts each page so that a wrong page
    // shows. Sample 1 starts 37, 48, 59, and its byte 256 is 38.
    for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = uint8_t(number * 37 + i * 11 + (i >> 8));
  }
  return *this;
}

ModuleBuilder& ModuleBuilder::Cell(int pattern, int row, int channel, uint16_t sample, uint16_t period,
                                   uint8_t effect, uint8_t param) {
  module_.At(pattern, row, channel) = {uint8_t(sample), period, player::Effect(effect & 0x0F), param};
  return *this;
}

uint32_t ModuleBuilder::SampleDataOffset(int number) const {
  // A pattern takes 64 rows x 4 bytes = 256 bytes per channel. With "M.K." and one pattern, sample
  // 1 is at 1084 + 1024 = 2108; if it has 100 words, sample 2 is at 2308.
  uint32_t at = PatternDataOffset() + uint32_t(PatternCount()) * Channels() * 256;
  for (int s = 1; s < number; ++s)
    if (samples_[s - 1].words > 2) at += uint32_t(samples_[s - 1].words) * 2;
  return at;
}

std::vector<uint8_t> ModuleBuilder::SampleBytes(int number) const { return samples_.at(number - 1).data; }

std::vector<uint8_t> ModuleBuilder::Build() const {
  // Working on a copy leaves the builder unchanged, so it can be extended and built again.
  module_writer::Module file = module_;
  if (file.patterns.size() > size_t(PatternCount())) file.patterns.resize(size_t(PatternCount()));
  for (const Sample& s : samples_) {
    // The loader reads no data for a sample of one word or none.
    file.samples.push_back({"", s.words, s.finetune, s.volume, s.loopStart, s.loopLength,
                            s.words > 2 ? s.data : std::vector<uint8_t>{}});
  }
  return module_writer::Encode(file);
}

Rig::Rig(machine::MachineConfig config) {
  char pattern[] = "/tmp/player_test_XXXXXX";
  directory_ = mkdtemp(pattern);
  config.currentDirectory = directory_;
  machine_ = std::make_unique<machine::Pc>(config);
  // Wide enough for the base ports the tests choose (0x210 to 0x260).
  machine_->Bus().Claim(0x210, 0x26F, &recorder_);
  machine_->Bus().Claim(0x310, 0x36F, &recorder_);
}

Rig::~Rig() {
  // The machine goes first, because its current directory is the one removed next.
  machine_.reset();
  std::filesystem::remove_all(directory_);
}

void Rig::Run(const std::function<void()>& body) {
  player::PlayerPowerOn();
  machine::ProgramResult result = machine_->Run(platform::AsProgram(body));
  // A failed ASSERT returns only from Run, so the calling test goes on after it.
  ASSERT_EQ(result.reason, machine::StopReason::kExited) << result.fault;
}

void Rig::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(directory_ + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

platform::FarPtr PlaceImage(const std::vector<uint8_t>& image) {
  // Rounds up to whole 16-byte paragraphs: 2308 bytes take 145.
  platform::DosResult block = platform::DosAllocate(uint16_t((image.size() + 15) / 16));
  EXPECT_EQ(block.error, 0) << "no room for the image";
  platform::FarPtr start = platform::MakeFar(block.value, 0);
  for (size_t done = 0; done < image.size();) {
    // The piece length is 16 bits wide, so larger images are copied in steps of 32 KB.
    uint16_t piece = uint16_t(std::min<size_t>(image.size() - done, 0x8000));
    platform::CopyToFar(platform::FarAdvance(start, uint32_t(done)), image.data() + done, piece);
    done += piece;
  }
  return start;
}

// The player's timer must be running, or the counter stands still and the loop does not end.
void RunUntilMs(machine::Machine& m, uint32_t ms) {
  while (player::tickClock.msCounter < ms) m.WaitUntil(m.Now() + 64);
}

std::vector<std::vector<long>> NumberLines(const std::string& text) {
  std::vector<std::vector<long>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Reading stops at the first field that is not a number. A blank line still adds an empty
    // vector, which keeps the line indices aligned.
    std::istringstream fields(line);
    std::vector<long> values;
    long v;
    while (fields >> v) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

}  // namespace player_test
