// Real-mode memory as the system sees it: a 1 MiB address space reached
// through (segment, offset) far pointers. The accessors are inline so that a
// far access costs what a pointer access costs; how they reach the memory
// depends on the build: a host array for the virtual PC, a segment register
// on a real PC (BRONTILE_DOS).
#pragma once
#include "platform/types.h"

namespace platform {

struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};

// Linear address of a far pointer, wrapped at 1 MiB as on a PC with the
// A20 line off.
inline uint32_t Linear(FarPtr p) {
  return ((uint32_t(p.segment) << 4) + p.offset) & 0xFFFFFu;
}

inline FarPtr MakeFar(uint16_t segment, uint16_t offset) { return FarPtr{offset, segment}; }

// Moves a far pointer on by n bytes; each carry out of the 16-bit offset
// moves the segment on by 64 KB (0x1000 paragraphs).
inline FarPtr FarAdvance(FarPtr p, uint32_t n) {
  uint32_t sum = uint32_t(p.offset) + (n & 0xFFFFu);
  uint16_t segment = uint16_t(p.segment + ((n >> 16) << 12) + ((sum >> 16) << 12));
  return FarPtr{uint16_t(sum), segment};
}

// Both builds provide, inline:
//   PeekByte, PokeByte; PeekWord, PokeWord (little-endian, the second byte's
//   offset wrapping inside the segment);
//   CopyToFar, CopyFromFar, CopyFarToFar (count bytes, as a string move with
//   16-bit offsets does it: offsets wrap inside their segments);
//   FillFarWords (count copies of a word, as a word string store).

}  // namespace platform

#if defined(BRONTILE_DOS)
#include "platform/dos/far_access.h"
#else
#include "platform/host/far_access.h"
#endif
