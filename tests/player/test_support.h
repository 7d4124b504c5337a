// Shared pieces of the player's tests: module images built in the test, a
// recording device on the card's ports, the expected port sequences, and a
// virtual PC to run the player on.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/pc/pc.h"
#include "tests/player/card_log.h"
#include "platform/far_memory.h"
#include "player/effect.h"
#include "tools/module_writer/module_writer.h"

namespace player_test {

// A ProTracker module image, written by the module writer. An empty
// signature gives the 15-sample layout. Cells put in patterns that the order
// list does not reach are not in the image.
class ModuleBuilder {
 public:
  struct Sample {
    uint16_t words = 0;
    uint8_t finetune = 0;
    uint8_t volume = 64;
    uint16_t loopStart = 0;   // as stored
    uint16_t loopLength = 0;  // as stored
    std::vector<uint8_t> data;  // words x 2 bytes; made up when left empty
  };

  explicit ModuleBuilder(std::string signature = "M.K.");

  ModuleBuilder& Song(uint8_t length, uint8_t restart, const std::vector<uint8_t>& orders);
  ModuleBuilder& Order(int index, uint8_t pattern);
  ModuleBuilder& SetSample(int number, const Sample& sample);
  // effect: an Effect, or any number whose low nibble is one.
  ModuleBuilder& Cell(int pattern, int row, int channel, uint16_t sample, uint16_t period,
                      uint8_t effect = player::kArpeggio, uint8_t param = 0);

  int Channels() const { return module_.Channels(); }
  int SampleCount() const { return module_.SampleSlots(); }
  int PatternCount() const { return module_.PatternCount(); }
  // Byte offset of the pattern data and of sample number n's data in the image.
  uint32_t PatternDataOffset() const { return module_.signature.empty() ? 600 : 1084; }
  uint32_t SampleDataOffset(int number) const;
  // The sample bytes as they stand in the image.
  std::vector<uint8_t> SampleBytes(int number) const;
  std::vector<uint8_t> Build() const;

 private:
  module_writer::Module module_;
  std::vector<Sample> samples_;
};

// Stands at the card's ports on the virtual PC and keeps their log.
class PortRecorder : public machine::PortDevice, public CardLog {
 public:
  uint8_t In8(uint16_t port, machine::Clocks) override { return CardLog::In8(port); }
  void Out8(uint16_t port, uint8_t value, machine::Clocks) override { CardLog::Out8(port, value); }
  uint16_t In16(uint16_t port, machine::Clocks) override { return CardLog::In16(port); }
  void Out16(uint16_t port, uint16_t value, machine::Clocks) override { CardLog::Out16(port, value); }
};

// A virtual PC with the recorder on the card's ports; Run() powers the
// player on and runs the body as the machine's program.
class Rig {
 public:
  explicit Rig(machine::MachineConfig config = {});
  ~Rig();
  void Run(const std::function<void()>& body);
  machine::Pc& Machine() { return *machine_; }
  PortRecorder& Card() { return recorder_; }
  // Writes a file into the machine's current directory.
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::string Directory() const { return directory_; }

 private:
  std::string directory_;
  PortRecorder recorder_;
  std::unique_ptr<machine::Pc> machine_;
};

// Inside a run: copies an image into a DOS block of its own and returns
// where it starts.
platform::FarPtr PlaceImage(const std::vector<uint8_t>& image);
// Inside a run: lets emulated time pass until the player's millisecond
// counter reaches ms (one timer interrupt at a time).
void RunUntilMs(machine::Machine& m, uint32_t ms);

// A program's text output as numbers, one vector a line (modplay's --rows
// and --ticks).
std::vector<std::vector<long>> NumberLines(const std::string& text);

}  // namespace player_test
