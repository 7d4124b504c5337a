/*
 * Provides the BIOS services on top of emulated memory. The tick count, video mode, column count
 * and cursor live in the BIOS data area and are read back from there on each use, so a program
 * that changes them there changes what these methods do. PowerOn has to come first: it fills the
 * vector table and sets text mode, which gives Teletype the mode, width and cursor it works from.
 */
#include "machine/core/bios.h"

#include "machine/core/machine.h"
#include "platform/hw/pc.h"
#include "platform/hw/vga.h"

namespace machine {

void Bios::PowerOn() {
  RealModeMemory& mem = machine_.Memory();
  machine_.RegisterHandler([] {}, kSegment, kIretOffset);
  for (unsigned v = 0; v < 256; ++v) {
    mem.SetWord(0, uint16_t(4 * v), kIretOffset);
    mem.SetWord(0, uint16_t(4 * v + 2), kSegment);
  }
  machine_.RegisterHandler([this] { TimerTick(); }, kSegment, kTimerHandlerOffset);
  // Must follow the loop, which points all 256 vectors at the empty handler. Each entry is an
  // offset word and then a segment word, so vector 08h sits at 0000:0020.
  mem.SetWord(0, 4 * platform::pc::kTimerVector, kTimerHandlerOffset);
  mem.SetWord(0, 4 * platform::pc::kTimerVector + 2, kSegment);
  SetVideoMode(platform::vga::kTextMode);
}

void Bios::TimerTick() {
  RealModeMemory& mem = machine_.Memory();
  uint32_t ticks = mem.Dword(kBiosDataSegment, kBiosTickOffset) + 1;
  // The count runs from 0 to 1800AFh; the next tick makes it 0 and sets the midnight flag.
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    mem.SetByte(kBiosDataSegment, kBiosMidnightOffset, 1);
  }
  mem.SetDword(kBiosDataSegment, kBiosTickOffset, ticks);
  // Without this the interrupt controller would hold back further timer interrupts.
  machine_.Out8(platform::pc::kPicCommandPort, platform::pc::kPicEndOfInterrupt);
}

uint32_t Bios::TickCount() const { return machine_.Memory().Dword(kBiosDataSegment, kBiosTickOffset); }

uint8_t Bios::VideoMode() const { return machine_.Memory().Byte(kBiosDataSegment, kBiosVideoModeOffset); }

bool Bios::TextMode() const { return platform::vga::IsTextMode(VideoMode()); }

void Bios::SetVideoMode(uint8_t mode) {
  RealModeMemory& mem = machine_.Memory();
  // The stored number drops the keep-memory bit, so VideoMode compares cleanly; the adapter still
  // receives the mode with the bit.
  uint8_t number = mode & uint8_t(~platform::vga::kKeepMemory);
  mem.SetByte(kBiosDataSegment, kBiosVideoModeOffset, number);
  mem.SetWord(kBiosDataSegment, kBiosColumnsOffset,
              number <= 1 ? 40 : (number == platform::vga::kGraphicsMode ? 40 : 80));
  mem.SetWord(kBiosDataSegment, kBiosCursorOffset, 0);
  if (video_) {
    video_->SetMode(mode);
  } else if (!(mode & platform::vga::kKeepMemory) && TextMode()) {
    for (uint16_t i = 0; i < 0x4000; ++i) mem.SetWord(platform::vga::kTextSegment, uint16_t(2 * i), 0x0720);
  }
}

void Bios::Teletype(uint8_t ch) {
  RealModeMemory& mem = machine_.Memory();
  if (!TextMode()) return;
  unsigned columns = mem.Word(kBiosDataSegment, kBiosColumnsOffset);
  if (columns == 0 || columns > 80) columns = 80;
  constexpr unsigned kRows = 25;
  unsigned col = mem.Byte(kBiosDataSegment, kBiosCursorOffset);
  unsigned row = mem.Byte(kBiosDataSegment, kBiosCursorOffset + 1);
  uint16_t segment =
      VideoMode() == platform::vga::kMonoTextMode ? platform::vga::kMonoTextSegment : platform::vga::kTextSegment;
  switch (ch) {
    case '\r': col = 0; break;
    case '\n': ++row; break;
    case '\b': if (col > 0) --col; break;
    case '\a': break;
    default: {
      // Two bytes per cell, and only the character is written, so the cell keeps its colour.
      uint16_t cell = uint16_t(2 * (row * columns + col));
      mem.SetByte(segment, cell, ch);
      if (++col >= columns) {
        col = 0;
        ++row;
      }
    }
  }
  if (row >= kRows) {  // scroll up one line, blank the last with the current attribute 07h
    for (unsigned i = 0; i < (kRows - 1) * columns; ++i)
      mem.SetWord(segment, uint16_t(2 * i), mem.Word(segment, uint16_t(2 * (i + columns))));
    for (unsigned i = 0; i < columns; ++i) mem.SetWord(segment, uint16_t(2 * ((kRows - 1) * columns + i)), 0x0720);
    row = kRows - 1;
  }
  mem.SetByte(kBiosDataSegment, kBiosCursorOffset, uint8_t(col));
  mem.SetByte(kBiosDataSegment, kBiosCursorOffset + 1, uint8_t(row));
}

}  // namespace machine
