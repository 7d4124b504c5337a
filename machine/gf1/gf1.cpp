#include "machine/gf1/gf1.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "machine/gf1/registers.h"

namespace machine {

namespace {

// The chip's frame rate is kFrameRateBase / active voices.
constexpr uint64_t kFrameRateBase = 9878400 / 16;
constexpr uint32_t kBlockFrames = gf1::kMaxRun;

using gf1::IsWide;
using gf1::MovesVoices;
using gf1::kActiveVoices;
using gf1::kInterruptSource;
using gf1::kMemoryAddressHigh;
using gf1::kMemoryAddressLow;
using gf1::kReadSelect;
using gf1::kReset;
using gf1::kRun;
using gf1::kConverterOn;
using gf1::kLineOutOff;

}  // namespace

Gf1::Gf1(uint16_t basePort) : base_(basePort), memory_(gf1::kMemoryBytes + gf1::kMemoryPadding) {}

void Gf1::AttachTo(Machine& machine) {
  machine.Bus().Claim(base_, uint16_t(base_ + gf1::kLowPortsLast), this);
  machine.Bus().Claim(uint16_t(base_ + gf1::kHighPortsFirst), uint16_t(base_ + gf1::kHighPortsLast), this);
  auto claim = [&](uint16_t offset, PortDevice* port) {
    machine.Bus().Claim(uint16_t(base_ + offset), uint16_t(base_ + offset), port);
  };
  claim(kVoiceSelect, &voiceSelectPort_);
  claim(kRegisterSelect, &registerSelectPort_);
  claim(kData16, &data16Port_);
  claim(kDataHigh, &dataHighPort_);
  claim(kMemoryData, &memoryDataPort_);
  machine.AddClockedDevice(this);
}

uint32_t Gf1::OutputRate() const { return uint32_t((kFrameRateBase + activeVoices_ / 2) / activeVoices_); }

// Frame k of the present rate falls at epoch_ + floor(k × kPitHz × voices /
// kFrameRateBase); the frames due before `now` are those with k below
// ceil((now - epoch_) × kFrameRateBase / (kPitHz × voices)).
void Gf1::RenderUntil(Clocks now) {
  const uint64_t clocksPerCycle = kPitHz * activeVoices_;  // the time of kFrameRateBase frames
  const uint64_t due = ((now - epoch_) * kFrameRateBase + clocksPerCycle - 1) / clocksPerCycle;
  while (epochFrames_ < due) {
    uint32_t n = uint32_t(std::min<uint64_t>(due - epochFrames_, kBlockFrames));
    if (pending_ + n > kOutputFrames) DeliverPending();
    MixBlock(n);
    epochFrames_ += n;
  }
  DeliverPending();
  // Every kFrameRateBase frames the frame times meet a whole clock again.
  uint64_t cycles = epochFrames_ / kFrameRateBase;
  epoch_ += cycles * clocksPerCycle;
  epochFrames_ -= cycles * kFrameRateBase;
  nextFrameAt_ = epoch_ + epochFrames_ * clocksPerCycle / kFrameRateBase;
}

// The kernels add zero past the end of a run, so only the block's own
// frames need clearing.
void Gf1::SetVoiceMuted(uint32_t voice, bool muted) {
  uint32_t bit = 1u << (voice % kVoices);
  mutedVoices_ = muted ? mutedVoices_ | bit : mutedVoices_ & ~bit;
  still_.known = false;
}

void Gf1::FindStillVoices() {
  StillVoices found{true, 0, {}, ~0u, 0};
  for (uint32_t v = 0; v < activeVoices_; ++v) {
    gf1::Voice& voice = voices_[v];
    StillVoice& still = stillVoice_[v];
    if (!voice.Still()) {
      found.moving |= 1u << v;
      still.memoryWrites = kUnknown;
      continue;
    }
    if (still.memoryWrites != memoryWrites_) {
      still = {memoryWrites_, {}, ~0u, 0};
      voice.AddStillOutput(memory_.data(), still.output);
      voice.WidenStillReads(still.readLow, still.readHigh);
    }
    if (!(mutedVoices_ >> v & 1)) {
      found.output.left += still.output.left;
      found.output.right += still.output.right;
    }
    found.readLow = std::min(found.readLow, still.readLow);
    found.readHigh = std::max(found.readHigh, still.readHigh);
  }
  still_ = found;
}

void Gf1::MixBlock(uint32_t frames) {
  std::fill_n(left_.begin(), frames, 0);
  std::fill_n(right_.begin(), frames, 0);
  if (mutedVoices_) {
    std::fill_n(mutedLeft_.begin(), frames, 0);
    std::fill_n(mutedRight_.begin(), frames, 0);
  }
  const bool running = reset_ & kRun;
  // The still voices' sum is kept in locals rather than in a record the
  // moving voices' calls could reach, so that it stays in registers.
  int32_t stillLeft = 0, stillRight = 0;
  if (running) {
    if (!still_.known) FindStillVoices();
    stillLeft = still_.output.left;
    stillRight = still_.output.right;
    for (uint32_t moving = still_.moving; moving != 0; moving &= moving - 1) {
      const uint32_t v = uint32_t(std::countr_zero(moving));
      gf1::Voice& voice = voices_[v];
      const bool muted = mutedVoices_ >> v & 1;
      voice.Mix(memory_.data(), muted ? mutedLeft_.data() : left_.data(), muted ? mutedRight_.data() : right_.data(),
                frames);
      if (voice.Still()) still_.known = false;  // stopped in this block: still from the next
    }
  }
  const bool audible = running && (reset_ & kConverterOn) && !(mixControl_ & kLineOutOff);
  if (audible) {
    gf1::RenderOutput(left_.data(), right_.data(), stillLeft, stillRight, frames, out_.data() + 2 * pending_);
  } else {
    std::fill_n(out_.begin() + 2 * pending_, 2 * frames, int16_t(0));
  }
  pending_ += frames;
  framesRendered_ += frames;
}

// The frames made since the last delivery go to the sink together: one call
// for everything a RunUntil makes, up to kOutputFrames.
void Gf1::DeliverPending() {
  if (sink_ && pending_ > 0) sink_->Frames(out_.data(), pending_, OutputRate());
  pending_ = 0;
}

uint16_t Gf1::PeekRegister(uint8_t reg) const {
  uint8_t r = reg >= kReadSelect && reg <= kReadSelect + 0x0F ? uint8_t(reg - kReadSelect) : reg;
  if (r <= gf1::kLastVoiceRegister) return voices_[voiceSelect_].Read(r);
  switch (r) {
    case kActiveVoices: return uint16_t(activeVoicesRegister_ | gf1::kActiveVoicesFixedBits);
    case kInterruptSource: return 0xE0;  // what a read would return without anything pending
    case kMemoryAddressLow: return memoryAddressLow_;
    case kMemoryAddressHigh: return memoryAddressHigh_;
    case kReset: return reset_;
    default: return r >= 0x40 && r <= 0x4F ? otherGlobals_[r - 0x40] : 0;
  }
}

uint16_t Gf1::ReadRegister(uint8_t reg) {
  if ((reg & 0x7F) == kInterruptSource) return InterruptSource();
  return PeekRegister(reg);
}

// The lowest voice with an interrupt pending, as voice | 0x20 with bit 7 low
// for a wave and bit 6 low for a ramp interrupt; reading clears them.
uint8_t Gf1::InterruptSource() {
  for (int v = 0; v < kVoices; ++v) {
    gf1::Voice& voice = voices_[v];
    if (voice.WaveIrqPending() || voice.RampIrqPending()) {
      uint8_t value = uint8_t(v | 0x20 | (voice.WaveIrqPending() ? 0 : 0x80) | (voice.RampIrqPending() ? 0 : 0x40));
      voice.ClearIrqs();
      return value;
    }
  }
  return 0xE0;
}

void Gf1::WriteRegister(uint8_t reg, uint16_t value, Clocks now) {
  if (MovesVoices(reg)) still_.known = false;
  if (reg <= gf1::kLastVoiceRegister) stillVoice_[voiceSelect_].memoryWrites = kUnknown;
  if (reg == kReset)
    for (StillVoice& still : stillVoice_) still.memoryWrites = kUnknown;
  if (reg <= gf1::kLastVoiceRegister) {
    voices_[voiceSelect_].Write(reg, value);
    return;
  }
  switch (reg) {
    case kActiveVoices: SetActiveVoices(uint8_t(value), now); break;
    case kMemoryAddressLow: memoryAddressLow_ = value; break;
    case kMemoryAddressHigh: memoryAddressHigh_ = uint8_t(value); break;
    case kReset:
      reset_ = uint8_t(value);
      if (!(reset_ & kRun)) ResetSynthesiser();
      break;
    default:
      if (reg >= 0x40 && reg <= 0x4F) otherGlobals_[reg - 0x40] = value;
      break;
  }
}

void Gf1::SetActiveVoices(uint8_t value, Clocks now) {
  activeVoicesRegister_ = value;
  uint32_t voices = std::clamp<uint32_t>((value & 0x1F) + 1, gf1::kFewestActiveVoices, gf1::kVoiceCount);
  if (voices == activeVoices_) return;
  activeVoices_ = voices;
  epoch_ = now;
  epochFrames_ = 0;
  nextFrameAt_ = now;
}

void Gf1::ResetSynthesiser() { voices_.fill(gf1::Voice{}); }

uint8_t Gf1::In8(uint16_t port, Clocks now) {
  RunUntil(now);
  switch (uint16_t(port - base_)) {
    case kIrqStatus: {
      uint8_t status = 0;
      for (const gf1::Voice& v : voices_) {
        if (v.WaveIrqPending()) status |= gf1::kWaveIrq;
        if (v.RampIrqPending()) status |= gf1::kRampIrq;
      }
      return status;
    }
    case kVoiceSelect: return voiceSelect_;
    case kRegisterSelect: return registerSelect_;
    case kData16: return IsWide(registerSelect_) ? uint8_t(ReadRegister(registerSelect_)) : 0;
    case kDataHigh: {
      uint16_t value = ReadRegister(registerSelect_);
      return IsWide(registerSelect_) ? uint8_t(value >> 8) : uint8_t(value);
    }
    case kMemoryData: return memory_[MemoryAddress()];
    default: return 0xFF;  // the mix control and the other write-only ports
  }
}

uint16_t Gf1::In16(uint16_t port, Clocks now) {
  if (uint16_t(port - base_) != kData16) return PortDevice::In16(port, now);
  RunUntil(now);
  uint16_t value = ReadRegister(registerSelect_);
  return IsWide(registerSelect_) ? value : uint16_t(value << 8);
}

// A write that neither changes what the voices play nor depends on it (the
// selects, the stored-only globals, a byte no still voice reads) leaves the
// frames due before it to be made at the next access that matters: they
// come out the same, and the sink gets them in one piece. The sample
// upload's own accesses are taken here; the rest in WritePort.
void Gf1::Out8(uint16_t port, uint8_t value, Clocks now) {
  switch (uint16_t(port - base_)) {
    case kVoiceSelect: return Write8<kVoiceSelect>(port, value, now);
    case kRegisterSelect: return Write8<kRegisterSelect>(port, value, now);
    case kDataHigh: return Write8<kDataHigh>(port, value, now);
    case kMemoryData: return Write8<kMemoryData>(port, value, now);
    default: return WritePort(port, value, now);
  }
}

template <platform::gf1::Port kPort>
void Gf1::Write8(uint16_t port, uint8_t value, Clocks now) {
  if constexpr (kPort == platform::gf1::kVoiceSelect) {
    voiceSelect_ = value & (kVoices - 1);
    return;
  } else if constexpr (kPort == platform::gf1::kRegisterSelect) {
    registerSelect_ = value;
    return;
  } else if constexpr (kPort == platform::gf1::kDataHigh) {
    if (registerSelect_ == kMemoryAddressHigh) {
      memoryAddressHigh_ = value;
      return;
    }
  } else if constexpr (kPort == platform::gf1::kMemoryData) {
    if (still_.AllStillAndNotReading(MemoryAddress())) {
      StoreMemory(MemoryAddress(), value);
      return;
    }
  }
  WritePort(port, value, now);
}

void Gf1::WritePort(uint16_t port, uint8_t value, Clocks now) {
  const uint8_t reg = registerSelect_;
  switch (uint16_t(port - base_)) {
    case kData16:  // the low byte of a 16-bit register
      if (MovesVoices(reg)) RunUntil(now);
      if (reg < kReadSelect && IsWide(reg)) WriteRegister(reg, uint16_t((PeekRegister(reg) & 0xFF00) | value), now);
      break;
    case kDataHigh:  // an 8-bit register, or the high byte of a 16-bit one
      if (MovesVoices(reg)) RunUntil(now);
      if (reg >= kReadSelect) break;
      WriteRegister(reg, IsWide(reg) ? uint16_t((PeekRegister(reg) & 0x00FF) | (value << 8)) : value, now);
      break;
    case kMemoryData: {  // a byte a still voice reads
      RunUntil(now);
      const uint32_t address = MemoryAddress();
      if (still_.Reads(address)) still_.known = false;
      StoreMemory(address, value);
      break;
    }
    case kMixControl:
      RunUntil(now);
      mixControl_ = value;
      break;
    default: RunUntil(now); break;  // the card's other ports take writes and ignore them
  }
}

void Gf1::Out16(uint16_t port, uint16_t value, Clocks now) {
  if (uint16_t(port - base_) == kData16) return Write16Data(port, value, now);
  PortDevice::Out16(port, value, now);
}

void Gf1::Write16Data(uint16_t port, uint16_t value, Clocks now) {
  if (registerSelect_ == kMemoryAddressLow) [[likely]] {
    memoryAddressLow_ = value;  // the sample upload's, as directly as it can go
    return;
  }
  WritePort16(port, value, now);
}

// Apart, so that the upload's write above saves no registers.
void Gf1::WritePort16(uint16_t port, uint16_t value, Clocks now) {
  const uint8_t reg = registerSelect_;
  if (MovesVoices(reg)) RunUntil(now);
  if (reg >= kReadSelect) return;
  // An 8-bit register sits in the high byte of the data port.
  WriteRegister(reg, IsWide(reg) ? value : uint16_t(value >> 8), now);
}

std::string Gf1::TraceNote(uint16_t port, bool write) const {
  char note[64];
  switch (uint16_t(port - base_)) {
    case kMixControl: return write ? "mix control" : "mix control read";
    case kIrqStatus: return "interrupt status";
    case kVoiceSelect: return "voice select";
    case kRegisterSelect: return "register select";
    case kData16:
    case kDataHigh: {
      const gf1::RegisterInfo* info = gf1::FindRegister(registerSelect_);
      if (!info) {
        std::snprintf(note, sizeof note, "reg 0x%02x", registerSelect_);
      } else if (info->voice) {
        std::snprintf(note, sizeof note, "voice %d reg 0x%02x %s", voiceSelect_, registerSelect_, info->name);
      } else {
        std::snprintf(note, sizeof note, "reg 0x%02x %s", registerSelect_, info->name);
      }
      return note;
    }
    case kMemoryData:
      std::snprintf(note, sizeof note, "sample memory 0x%05x", unsigned(MemoryAddress()));
      return note;
    default: return {};
  }
}

}  // namespace machine
