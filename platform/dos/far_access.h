// Far memory on a real PC: the segment goes into FS (or into DS/ES for a
// string move, put back at once), the offset is 16 bits. The compiled code
// assumes DS = ES = SS = the program's segment, so no other segment register
// is left changed outside these statements. String moves run with 16-bit
// SI/DI/CX, so an offset wraps inside its segment exactly as it does on the
// virtual PC; no access ever crosses a segment's end.
#pragma once
#include "platform/far_memory.h"

namespace platform {

inline uint8_t PeekByte(FarPtr p) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(p.segment), "r"(uint32_t(p.offset))
               : "memory");
  return value;
}

inline void PokeByte(FarPtr p, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(p.segment), "r"(uint32_t(p.offset)), "q"(value)
               : "memory");
}

inline uint16_t PeekWord(FarPtr p) {
  if (p.offset == 0xFFFF) {  // the high byte wraps to offset 0
    FarPtr high{0, p.segment};
    return uint16_t(PeekByte(p) | (PeekByte(high) << 8));
  }
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0"
               : "=r"(value)
               : "r"(p.segment), "r"(uint32_t(p.offset))
               : "memory");
  return value;
}

inline void PokeWord(FarPtr p, uint16_t value) {
  if (p.offset == 0xFFFF) {
    PokeByte(p, uint8_t(value));
    PokeByte(FarPtr{0, p.segment}, uint8_t(value >> 8));
    return;
  }
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
               :
               : "r"(p.segment), "r"(uint32_t(p.offset)), "r"(value)
               : "memory");
}

inline void CopyToFar(FarPtr dst, const void* src, uint16_t count) {
  uint32_t di = dst.offset, si = uint32_t(reinterpret_cast<unsigned long>(src)), cx = count;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep movsb\n\tpopw %%es"
               : "+D"(di), "+S"(si), "+c"(cx)
               : "r"(dst.segment)
               : "memory");
}

inline void CopyFromFar(void* dst, FarPtr src, uint16_t count) {
  uint32_t di = uint32_t(reinterpret_cast<unsigned long>(dst)), si = src.offset, cx = count;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
               : "+D"(di), "+S"(si), "+c"(cx)
               : "r"(src.segment)
               : "memory");
}

inline void CopyFarToFar(FarPtr dst, FarPtr src, uint16_t count) {
  uint32_t di = dst.offset, si = src.offset, cx = count;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tmovw %w4, %%es\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopw %%es\n\tpopw %%ds"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(src.segment), "r"(dst.segment)
      : "memory");
}

inline void FillFarWords(FarPtr dst, uint16_t value, uint16_t count) {
  if (dst.offset & 1) {  // a word store at offset FFFF would fault: go byte by byte
    for (uint16_t i = 0; i < count; ++i) PokeWord(FarPtr{uint16_t(dst.offset + 2 * i), dst.segment}, value);
    return;
  }
  uint32_t di = dst.offset, cx = count;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tcld\n\trep stosw\n\tpopw %%es"
               : "+D"(di), "+c"(cx)
               : "r"(dst.segment), "a"(value)
               : "memory");
}

}  // namespace platform
