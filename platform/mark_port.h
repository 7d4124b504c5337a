// The ports of the mark channel (platform::TraceMark). A mark is three 16-bit
// writes: its code to kMarkBeginPort, then its two values to kMarkValuePort.
// An interrupt handler's mark may fall between them; handlers end what they
// begin, so a watcher pairs values with the newest mark begun.
//
// 0xEC-0xEF: the AT leaves 0xE0-0xEF unassigned between its second DMA
// controller (0xC0-0xDF) and the coprocessor (0xF0-0xFF), no common ISA card
// decodes it (Linux takes 0xED as its spare I/O-delay port for that reason),
// and DOSBox puts no device there: a real PC and DOSBox drop these writes.
#pragma once
#include "platform/types.h"

namespace platform {

constexpr uint16_t kMarkBeginPort = 0xEC;
constexpr uint16_t kMarkValuePort = 0xEE;

}  // namespace platform
