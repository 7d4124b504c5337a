// The PC/AT's timer and interrupt controller as software reaches them: ports,
// command words and the timer's input clock. The program and the virtual PC's
// devices read these names. Sources:
//   8254 Intel 8254 Programmable Interval Timer data sheet
//   8259 Intel 8259A Programmable Interrupt Controller data sheet
//   AT   IBM PC/AT Technical Reference (port and IRQ assignments, vectors)
// Constants only: this header is also compiled into the 16-bit DOS program.
#pragma once
#include "platform/types.h"

namespace platform::pc {

// --- the interval timer (8254 at ports 40h-43h, AT) ---------------------------

// The timer's input clock: 14.31818 MHz / 12 (AT).
constexpr uint32_t kPitInputHz = 1193182;

constexpr uint16_t kPitCounter0Port = 0x40;  // counter 0 drives IRQ 0 (AT)
constexpr uint16_t kPitControlPort = 0x43;   // write-only

// A control word (8254): the counter in bits 7..6 (3: read-back), how its
// count is accessed in bits 5..4, its mode in bits 3..1, bit 0 BCD.
constexpr uint8_t kPitCounterShift = 6;
constexpr uint8_t kPitReadBack = 3;
constexpr uint8_t kPitAccessShift = 4;
enum PitAccess : uint8_t { kPitLatchCount = 0, kPitLowByte = 1, kPitHighByte = 2, kPitLowThenHigh = 3 };
constexpr uint8_t kPitModeShift = 1;
constexpr uint8_t kPitSquareWave = 3;  // mode 3
constexpr uint8_t PitControlWord(uint8_t counter, uint8_t access, uint8_t mode) {
  return uint8_t(counter << kPitCounterShift | access << kPitAccessShift | mode << kPitModeShift);
}
// Counter 0 as the BIOS programs it: a square wave, its count written low
// byte then high (36h).
constexpr uint8_t kPitCounter0SquareWave = PitControlWord(0, kPitLowThenHigh, kPitSquareWave);
// A count of 0 counts 65,536 clocks (8254): the BIOS's 18.2 Hz.
constexpr uint32_t kPitLargestDivisor = 65536;

// --- the interrupt controller (the master 8259A at ports 20h-21h, AT) -------

constexpr uint16_t kPicCommandPort = 0x20;  // ICW1, OCW2, OCW3; reads the IRR or ISR
constexpr uint16_t kPicDataPort = 0x21;     // ICW2-ICW4, then the mask (OCW1)
constexpr uint8_t kPicIcw1 = 0x10;          // bit 4 set: the start of an initialisation
constexpr uint8_t kPicOcw3Mask = 0x18;      // bits 4..3 are 01 in an OCW3
constexpr uint8_t kPicOcw3 = 0x08;
constexpr uint8_t kPicOcw3ReadRegister = 0x02;  // bit 1: bit 0 chooses the register read
constexpr uint8_t kPicOcw3ReadIsr = 0x01;
constexpr uint8_t kPicOcw2CommandShift = 5;
constexpr uint8_t kPicNonSpecificEoiCommand = 1;
constexpr uint8_t kPicSpecificEoiCommand = 3;
constexpr uint8_t kPicEndOfInterrupt = kPicNonSpecificEoiCommand << kPicOcw2CommandShift;  // 20h
constexpr unsigned kPicIrqs = 8;

// The BIOS programs the master's IRQ 0..7 onto vectors 08h..0Fh (AT).
constexpr uint8_t kIrqVectorBase = 0x08;
constexpr uint8_t kTimerIrq = 0;
constexpr uint8_t kTimerVector = kIrqVectorBase + kTimerIrq;

}  // namespace platform::pc
