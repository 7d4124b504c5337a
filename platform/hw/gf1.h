// The GF1 synthesiser of the Gravis UltraSound as software reaches it: its
// ports, register numbers and control bits. The program that drives the card
// and the virtual PC's card read these same names, so each number is written
// here once, beside where it is documented:
//   OSS  Linux sound/oss/gus_hw.h (u_Base, u_Voice, ... and the IRQ status bits)
//   ALSA Linux include/sound/gus.h (SNDRV_GF1_* register numbers and widths)
//   DB   DOSBox src/hardware/gus.cpp (the control bits, WCTRL_*)
//   FACT our own notes on the card, numbered as in their list (gf1-facts)
// Constants only: this header is also compiled into the 16-bit DOS program.
#pragma once
#include "platform/types.h"

namespace platform::gf1 {

// The card's factory setting of its base port (its jumpers; ULTRASND=220,...).
constexpr uint16_t kDefaultBasePort = 0x220;

// Ports, as offsets from the base port. The card decodes base + 0x000..0x00F
// and base + 0x100..0x10F (OSS: u_Base .. u_DRAMIO, and the MIDI ports at 0x100).
enum Port : uint16_t {
  kMixControl = 0x000,      // write-only (OSS u_Mixer); see MixControlBit
  kIrqStatus = 0x006,       // OSS u_Status; see IrqStatusBit
  kVoiceSelect = 0x102,     // the voice the voice registers act on (OSS u_Voice, ALSA GF1PAGE)
  kRegisterSelect = 0x103,  // the register the data ports reach (OSS u_Command, ALSA GF1REGSEL)
  kData16 = 0x104,          // a 16-bit register, or its low byte (OSS u_DataLo)
  kDataHigh = 0x105,        // an 8-bit register, or a 16-bit one's high byte (OSS u_DataHi)
  kMemoryData = 0x107,      // the sample-memory byte at the memory address (OSS u_DRAMIO)
};
constexpr uint16_t kLowPortsLast = 0x00F;
constexpr uint16_t kHighPortsFirst = 0x100;
constexpr uint16_t kHighPortsLast = 0x10F;

// Register numbers (ALSA: SNDRV_GF1_VB_*/VW_* act on the selected voice,
// GB_*/GW_* on the chip; B a byte at kDataHigh, W a word at kData16).
enum Register : uint8_t {
  kVoiceControl = 0x00,     // VB_ADDRESS_CONTROL; see ControlBit
  kFrequency = 0x01,        // VW_FREQUENCY
  kStartHigh = 0x02,        // VW_START_HIGH: the loop start, a location pair with 0x03
  kStartLow = 0x03,         // VW_START_LOW
  kEndHigh = 0x04,          // VW_END_HIGH: the end, a location pair with 0x05
  kEndLow = 0x05,           // VW_END_LOW
  kRampRate = 0x06,         // VB_VOLUME_RATE
  kRampStart = 0x07,        // VB_VOLUME_START: the ramp's lower bound
  kRampEnd = 0x08,          // VB_VOLUME_END: the ramp's upper bound
  kVolume = 0x09,           // VW_VOLUME: the current volume in bits 15..4 (FACT 6)
  kCurrentHigh = 0x0A,      // VW_CURRENT_HIGH: the current location, a pair with 0x0B
  kCurrentLow = 0x0B,       // VW_CURRENT_LOW
  kPan = 0x0C,              // VB_PAN: 0..15, 7 near the centre (FACT 8)
  kVolumeControl = 0x0D,    // VB_VOLUME_CONTROL; see ControlBit
  kLastVoiceRegister = 0x0D,
  kActiveVoices = 0x0E,     // GB_ACTIVE_VOICES; see ActiveVoicesSetting
  kInterruptSource = 0x0F,  // GB_VOICES_IRQ, read only (through kReadSelect)
  kDmaControl = 0x41,       // GB_DRAM_DMA_CONTROL
  kDmaAddress = 0x42,       // GW_DRAM_DMA_LOW
  kMemoryAddressLow = 0x43,   // GW_DRAM_IO_LOW: sample-memory address bits 15..0
  kMemoryAddressHigh = 0x44,  // GB_DRAM_IO_HIGH: bits 19..16
  kTimerControl = 0x45,     // GB_SOUND_BLASTER_CONTROL
  kTimer1Count = 0x46,      // GB_ADLIB_TIMER_1
  kTimer2Count = 0x47,      // GB_ADLIB_TIMER_2
  kSamplingFrequency = 0x48,  // GB_RECORD_RATE
  kSamplingControl = 0x49,  // GB_REC_DMA_CONTROL
  kJoystickTrim = 0x4B,     // GB_JOYSTICK_DAC_LEVEL
  kReset = 0x4C,            // GB_RESET; see ResetBit
};

// Register r is read by selecting r + kReadSelect (ALSA snd_gf1_read8 and
// the read of 0x8F, SNDRV_GF1_GB_VOICES_IRQ_READ).
constexpr uint8_t kReadSelect = 0x80;

// Voice-control and volume-control bits; the two registers share the layout
// (DB WCTRL_*, FACT 9).
enum ControlBit : uint8_t {
  kStopped = 0x01,
  kStop = 0x02,
  kSixteenBit = 0x04,  // voice control: 16-bit samples; volume control: roll-over
  kLoop = 0x08,
  kBidirectional = 0x10,
  kIrqEnable = 0x20,
  kDecreasing = 0x40,
  kIrqPending = 0x80,
};

// Reset register bits: bit 0 clear holds the synthesiser in reset, bit 1
// turns the output converter on (FACT 10).
enum ResetBit : uint8_t { kRun = 0x01, kConverterOn = 0x02 };

// Mix control bits (FACT 11).
enum MixControlBit : uint8_t { kLineInOff = 0x01, kLineOutOff = 0x02 };

// IRQ status bits (OSS WAVETABLE_IRQ, ENVELOPE_IRQ).
enum IrqStatusBit : uint8_t { kWaveIrq = 0x20, kRampIrq = 0x40 };

// The active-voice register holds 0xC0 | (voices - 1); the chip plays 14 to
// 32 voices (FACT 1).
constexpr uint8_t kVoiceCount = 32;
constexpr uint8_t kFewestActiveVoices = 14;
constexpr uint8_t kActiveVoicesFixedBits = 0xC0;
constexpr uint8_t ActiveVoicesSetting(uint8_t voices) { return uint8_t(kActiveVoicesFixedBits | (voices - 1)); }

// Sample memory: 1 MiB, addressed with 20 bits (FACT 12).
constexpr uint32_t kMemoryBytes = uint32_t(1) << 20;

// A location register pair holds a 20-bit address with a 9-bit fraction,
// (high & 0x1FFF) << 16 | low = address << 9 | fraction (FACT 2): the pair's
// two words for a whole address.
constexpr uint16_t LocationHigh(uint32_t address) {
  return uint16_t((uint16_t(address) >> 7) | (uint16_t(address >> 16) << 9));
}
constexpr uint16_t LocationLow(uint32_t address) { return uint16_t(uint16_t(address) << 9); }

}  // namespace platform::gf1
