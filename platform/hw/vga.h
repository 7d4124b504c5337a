// The VGA as software reaches it in modes 0x13 and 3: the DAC's and the input
// status register's ports and bits, the BIOS's mode numbers and where each
// mode's memory lies. The program and the virtual PC's VGA read these names.
// Sources:
//   IBM  IBM VGA Technical Reference (the DAC at 3C6h-3C9h, Input Status
//        Register One at 3DAh in colour modes)
//   RBIL Ralf Brown's Interrupt List, INT 10h AH=00h (the mode numbers, bit 7
//        of the mode keeping video memory) and the BIOS data area
// Constants only: this header is also compiled into the 16-bit DOS program.
#pragma once
#include "platform/types.h"

namespace platform::vga {

// The VGA decodes 3C0h-3DFh (IBM; 3B0h-3BFh only in monochrome emulation).
constexpr uint16_t kFirstPort = 0x3C0;
constexpr uint16_t kLastPort = 0x3DF;

// DAC ports (IBM): the write index sets the colour the next three data
// writes (red, green, blue, 6 bits each) go to, then it moves on by one.
constexpr uint16_t kPixelMaskPort = 0x3C6;
constexpr uint16_t kDacReadIndexPort = 0x3C7;  // written: the read index; read: the DAC state
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kDacColours = 256;

// Input Status Register One (IBM), read only.
constexpr uint16_t kInputStatusPort = 0x3DA;
enum InputStatusBit : uint8_t {
  kDisplayDisabled = 0x01,  // the beam is outside the picture (blanking)
  kVerticalRetrace = 0x08,  // the vertical retrace is under way
};

// BIOS modes (RBIL INT 10h AH=00h).
constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text
constexpr uint8_t kMonoTextMode = 0x07;  // 80 x 25 monochrome text
constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200, 256 colours, a byte a pixel
constexpr uint8_t kKeepMemory = 0x80;    // or'ed into the mode: video memory is not cleared
// Modes 0 to 3 and 7 are text modes; the others graphics (RBIL).
constexpr bool IsTextMode(uint8_t mode) { return mode <= kTextMode || mode == kMonoTextMode; }

constexpr uint16_t kGraphicsWidth = 320;
constexpr uint16_t kGraphicsHeight = 200;
constexpr uint16_t kTextColumns = 80;
constexpr uint16_t kTextRows = 25;

// Where the modes' memory lies in the real-mode address space.
constexpr uint16_t kGraphicsSegment = 0xA000;    // the 64 KB graphics window
constexpr uint16_t kTextSegment = 0xB800;        // colour text: a character and an attribute a cell
constexpr uint16_t kMonoTextSegment = 0xB000;

}  // namespace platform::vga
