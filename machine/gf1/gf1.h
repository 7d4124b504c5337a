// The Gravis UltraSound's GF1 synthesiser, as the player drives it: the port
// interface, the global registers, 1 MiB of sample memory and 32 voices.
//
// Model. The chip mixes its active voices (register 0x0E, 14 to 32) into one
// stereo frame at a time, at 9,878,400 / (16 × voices) frames a second:
// 44,100 Hz with 14 voices. Each voice reads signed 8-bit samples (16-bit
// when its voice control says so), interpolates linearly between the byte at
// its location and the next, scales by its logarithmic volume and its
// constant-power pan, and moves on by its frequency control. Frames are made
// lazily as the emulated clock passes them: before a port access at time t
// every frame due before t is made, so the access sees the chip as it is at
// t; RunUntil(t) does the same without an access. (A write that cannot
// change those frames, a select say, leaves them to the next access that
// can, or to RunUntil.) Frame k after the rate
// took effect at time t0 falls at t0 + floor(k × 1,193,182 / rate).
//
// A voice that has stopped (at its end location, or told to) stays where it
// is and keeps sounding the sample under its cursor at its volume, as the
// hardware does; a volume ramp runs whether or not its voice plays, moving
// the 12-bit level by rate bits 5..0 every 8^(bits 7..6) frames, spread over
// those frames. A ramp that starts already at or past its bound ends there
// after one frame.
//
// The output is heard only when the reset register has both the run bit
// (bit 0) and the output converter bit (bit 1) set and the mix control's
// line-output-off bit (bit 1) is clear; otherwise silent frames are still
// delivered, so the output keeps time. Voices stand still while the chip is
// held in reset. Timers, DMA and sampling registers are stored and read back
// but do nothing; the card raises no interrupt line (its IRQ status and
// interrupt source register report wave and ramp interrupts for polling).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/core/port_device.h"
#include "machine/core/zeroed_array.h"
#include "machine/gf1/audio_sink.h"
#include "machine/gf1/render_run.h"
#include "machine/gf1/voice.h"

namespace machine {

class Gf1 final : public PortDevice, public ClockedDevice {
 public:
  static constexpr uint16_t kDefaultBasePort = platform::gf1::kDefaultBasePort;
  static constexpr int kVoices = platform::gf1::kVoiceCount;

  explicit Gf1(uint16_t basePort = kDefaultBasePort);
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  // Claims base+0x000..0x00F and base+0x100..0x10F on the machine's bus and
  // lets the machine bring the output up to date in real time. A headless
  // runner calls RunUntil itself when the program has ended.
  void AttachTo(Machine& machine);
  // Where frames go, all that one RunUntil makes in one call; nullptr drops
  // them (the voices still play).
  void SetSink(AudioSink* sink) { sink_ = sink; }

  // Output rate in frames a second, rounded to the nearest Hz.
  uint32_t OutputRate() const;
  uint64_t FramesRendered() const { return framesRendered_; }
  // A listener's control, not the chip's: a muted voice runs on as before
  // and is left out of the output.
  void SetVoiceMuted(uint32_t voice, bool muted);

  uint8_t In8(uint16_t port, Clocks now) override;
  void Out8(uint16_t port, uint8_t value, Clocks now) override;
  uint16_t In16(uint16_t port, Clocks now) override;
  void Out16(uint16_t port, uint16_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;
  // Most port accesses fall between two frames, so the check is inline.
  void RunUntil(Clocks now) override {
    if (now > nextFrameAt_) RenderUntil(now);
  }

 private:
  using enum platform::gf1::Port;

  // The ports the player drives most (the selects, the data ports, sample
  // memory) are each a device of their own on the bus, so that an access
  // reaches its port's handler without a dispatch on the port number.
  template <platform::gf1::Port kPort>
  class OnePort final : public PortDevice {
   public:
    explicit OnePort(Gf1& card) : card_(card) {}
    uint8_t In8(uint16_t port, Clocks now) override { return card_.In8(port, now); }
    void Out8(uint16_t port, uint8_t value, Clocks now) override { card_.Write8<kPort>(port, value, now); }
    uint16_t In16(uint16_t port, Clocks now) override { return card_.In16(port, now); }
    void Out16(uint16_t port, uint16_t value, Clocks now) override {
      if constexpr (kPort == platform::gf1::kData16) card_.Write16Data(port, value, now);
      else card_.Out16(port, value, now);
    }
    std::string TraceNote(uint16_t port, bool write) const override { return card_.TraceNote(port, write); }

   private:
    Gf1& card_;
  };
  template <platform::gf1::Port kPort>
  void Write8(uint16_t port, uint8_t value, Clocks now);
  void Write16Data(uint16_t port, uint16_t value, Clocks now);

  uint16_t ReadRegister(uint8_t reg);  // may clear interrupt flags (0x8F)
  uint16_t PeekRegister(uint8_t reg) const;
  void WriteRegister(uint8_t reg, uint16_t value, Clocks now);
  void SetActiveVoices(uint8_t value, Clocks now);
  void ResetSynthesiser();
  uint32_t MemoryAddress() const { return (uint32_t(memoryAddressHigh_ & 0x0F) << 16) | memoryAddressLow_; }
  void WritePort(uint16_t port, uint8_t value, Clocks now);
  [[gnu::noinline]] void WritePort16(uint16_t port, uint16_t value, Clocks now);
  void StoreMemory(uint32_t address, uint8_t value) {
    ++memoryWrites_;
    memory_[address] = value;
    if (address == 0) memory_[gf1::kMemoryBytes] = value;
  }
  uint8_t InterruptSource();
  void RenderUntil(Clocks now);
  void MixBlock(uint32_t frames);
  void DeliverPending();

  uint16_t base_;
  AudioSink* sink_ = nullptr;
  OnePort<kVoiceSelect> voiceSelectPort_{*this};
  OnePort<kRegisterSelect> registerSelectPort_{*this};
  OnePort<kData16> data16Port_{*this};
  OnePort<kDataHigh> dataHighPort_{*this};
  OnePort<kMemoryData> memoryDataPort_{*this};

  // Port-side state.
  uint8_t mixControl_ = 0;
  uint8_t voiceSelect_ = 0;
  uint8_t registerSelect_ = 0;

  // Global registers.
  uint8_t activeVoicesRegister_ = platform::gf1::ActiveVoicesSetting(platform::gf1::kFewestActiveVoices);
  uint32_t activeVoices_ = 14;
  uint8_t reset_ = 0;  // held in reset at power-on
  uint16_t memoryAddressLow_ = 0;
  uint8_t memoryAddressHigh_ = 0;
  std::array<uint16_t, 0x10> otherGlobals_{};  // 0x40..0x4F: DMA, timers, sampling, stored only

  std::array<gf1::Voice, kVoices> voices_;
  ZeroedArray<uint8_t> memory_;  // kMemoryBytes, a copy of byte 0 and kernel room

  // Frame timing: frames since the rate took effect at epoch_.
  Clocks epoch_ = 0;
  uint64_t epochFrames_ = 0;
  Clocks nextFrameAt_ = 0;  // when frame epochFrames_ falls: the next one to make
  uint64_t framesRendered_ = 0;
  // Which active voices move, and what the still ones add to every frame:
  // known until a voice or global register that moves voices is written, a
  // voice is muted or unmuted, a byte a still voice reads is written, or a
  // moving voice stops. A block then mixes only the moving voices.
  struct StillVoices {
    bool known = false;
    uint32_t moving = 0;  // a bit for each active voice that moves
    gf1::Voice::Constant output;  // the still voices' sum, the muted ones left out
    uint32_t readLow = 0, readHigh = 0;  // the bytes they read, kMemoryBytes for the copy of byte 0
    bool Reads(uint32_t address) const {
      return (address >= readLow && address <= readHigh) || (address == 0 && readHigh >= gf1::kMemoryBytes);
    }
    // Every voice still: nothing the card makes depends on the other bytes.
    bool AllStillAndNotReading(uint32_t address) const { return known && moving == 0 && !Reads(address); }
  };
  void FindStillVoices();
  StillVoices still_;
  // Each still voice's output, known while its registers and the sample
  // memory (counted in writes) stay as they were when it was worked out.
  static constexpr uint64_t kUnknown = ~uint64_t(0);
  struct StillVoice {
    uint64_t memoryWrites = kUnknown;
    gf1::Voice::Constant output;
    uint32_t readLow = ~0u, readHigh = 0;
  };
  std::array<StillVoice, kVoices> stillVoice_;
  uint64_t memoryWrites_ = 0;
  std::array<int32_t, gf1::kMaxRun + gf1::kRunPadding> left_{};
  std::array<int32_t, gf1::kMaxRun + gf1::kRunPadding> right_{};
  uint32_t mutedVoices_ = 0;
  std::array<int32_t, gf1::kMaxRun + gf1::kRunPadding> mutedLeft_{};  // where muted voices mix
  std::array<int32_t, gf1::kMaxRun + gf1::kRunPadding> mutedRight_{};
  static constexpr uint32_t kOutputFrames = 4096;  // a block's frames fit, and a span's few blocks
  static_assert(kOutputFrames >= gf1::kMaxRun);
  std::array<int16_t, 2 * kOutputFrames> out_{};  // interleaved, not yet delivered
  uint32_t pending_ = 0;
};

}  // namespace machine
