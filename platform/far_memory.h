// Real-mode memory as the system sees it: a 1 MiB address space reached
// through (segment, offset) far pointers. The accessors are inline so that a
// far access costs what a pointer access costs.
#pragma once
#include "platform/types.h"

namespace platform {

struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};

// Base of the 1 MiB real-mode address space, set up by the machine.
extern uint8_t* realModeMemory;

// Linear address of a far pointer, wrapped at 1 MiB as on a PC with the
// A20 line off.
inline uint32_t Linear(FarPtr p) {
  return ((uint32_t(p.segment) << 4) + p.offset) & 0xFFFFFu;
}

inline FarPtr MakeFar(uint16_t segment, uint16_t offset) { return FarPtr{offset, segment}; }

inline uint8_t PeekByte(FarPtr p) { return realModeMemory[Linear(p)]; }
inline void PokeByte(FarPtr p, uint8_t value) { realModeMemory[Linear(p)] = value; }

// Little-endian words; the second byte's offset wraps inside the segment.
inline uint16_t PeekWord(FarPtr p) {
  FarPtr high{uint16_t(p.offset + 1), p.segment};
  return uint16_t(PeekByte(p) | (PeekByte(high) << 8));
}
inline void PokeWord(FarPtr p, uint16_t value) {
  FarPtr high{uint16_t(p.offset + 1), p.segment};
  PokeByte(p, uint8_t(value));
  PokeByte(high, uint8_t(value >> 8));
}

// Moves a far pointer on by n bytes; each carry out of the 16-bit offset
// moves the segment on by 64 KB (0x1000 paragraphs).
inline FarPtr FarAdvance(FarPtr p, uint32_t n) {
  uint32_t sum = uint32_t(p.offset) + (n & 0xFFFFu);
  uint16_t segment = uint16_t(p.segment + ((n >> 16) << 12) + ((sum >> 16) << 12));
  return FarPtr{uint16_t(sum), segment};
}

// Block copies between host buffers and far memory, as a string move with
// 16-bit offsets does it: the offset wraps inside the segment.
inline void CopyToFar(FarPtr dst, const void* src, uint16_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(src);
  uint32_t linear = Linear(dst);
  if (uint32_t(dst.offset) + count <= 0x10000u && linear + count <= 0x100000u) {
    __builtin_memcpy(realModeMemory + linear, from, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) PokeByte(FarPtr{uint16_t(dst.offset + i), dst.segment}, from[i]);
}

inline void CopyFromFar(void* dst, FarPtr src, uint16_t count) {
  uint8_t* to = static_cast<uint8_t*>(dst);
  uint32_t linear = Linear(src);
  if (uint32_t(src.offset) + count <= 0x10000u && linear + count <= 0x100000u) {
    __builtin_memcpy(to, realModeMemory + linear, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) to[i] = PeekByte(FarPtr{uint16_t(src.offset + i), src.segment});
}

// Far-to-far copy of count bytes, both offsets wrapping inside their segments.
inline void CopyFarToFar(FarPtr dst, FarPtr src, uint16_t count) {
  uint32_t from = Linear(src), to = Linear(dst);
  if (uint32_t(src.offset) + count <= 0x10000u && uint32_t(dst.offset) + count <= 0x10000u &&
      from + count <= 0x100000u && to + count <= 0x100000u) {
    __builtin_memmove(realModeMemory + to, realModeMemory + from, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i)
    PokeByte(FarPtr{uint16_t(dst.offset + i), dst.segment},
             PeekByte(FarPtr{uint16_t(src.offset + i), src.segment}));
}

// Stores count copies of a 16-bit word from dst on, as a word string store.
inline void FillFarWords(FarPtr dst, uint16_t value, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) PokeWord(FarPtr{uint16_t(dst.offset + 2 * i), dst.segment}, value);
}

}  // namespace platform
