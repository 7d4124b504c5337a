// Far memory on the virtual PC: an array of 1 MiB that the machine sets up.
#pragma once
#include "platform/far_memory.h"

namespace platform {

// Base of the 1 MiB real-mode address space, set up by the machine.
extern uint8_t* realModeMemory;

// Linear wraps at 1 MiB, so the index stays inside the array: FFFF:0010 gives 100000h, which
// becomes 0.
inline uint8_t PeekByte(FarPtr p) { return realModeMemory[Linear(p)]; }
inline void PokeByte(FarPtr p, uint8_t value) { realModeMemory[Linear(p)] = value; }

inline uint16_t PeekWord(FarPtr p) {
  // The cast wraps the offset without touching the segment: the high byte of a word at offset
  // FFFFh is read from offset 0.
  FarPtr high{uint16_t(p.offset + 1), p.segment};
  return uint16_t(PeekByte(p) | (PeekByte(high) << 8));
}
inline void PokeWord(FarPtr p, uint16_t value) {
  FarPtr high{uint16_t(p.offset + 1), p.segment};
  PokeByte(p, uint8_t(value));
  PokeByte(high, uint8_t(value >> 8));
}

inline void CopyToFar(FarPtr dst, const void* src, uint16_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(src);
  uint32_t linear = Linear(dst);
  // One block copy is right only if neither the 16-bit offset nor the linear address wraps. From
  // offset FFFEh two bytes still fit; a third belongs at offset 0, so the loop takes over.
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

inline void CopyFarToFar(FarPtr dst, FarPtr src, uint16_t count) {
  uint32_t from = Linear(src), to = Linear(dst);
  if (uint32_t(src.offset) + count <= 0x10000u && uint32_t(dst.offset) + count <= 0x10000u &&
      from + count <= 0x100000u && to + count <= 0x100000u) {
    // Source and destination may overlap in the one array, which memcpy does not allow.
    __builtin_memmove(realModeMemory + to, realModeMemory + from, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i)
    PokeByte(FarPtr{uint16_t(dst.offset + i), dst.segment},
             PeekByte(FarPtr{uint16_t(src.offset + i), src.segment}));
}

inline void FillFarWords(FarPtr dst, uint16_t value, uint16_t count) {
  // The offset wraps at 64 KB for each word, so 8000h words fill a whole segment once; PokeWord
  // splits a word that starts at FFFFh.
  for (uint16_t i = 0; i < count; ++i) PokeWord(FarPtr{uint16_t(dst.offset + 2 * i), dst.segment}, value);
}

}  // namespace platform
