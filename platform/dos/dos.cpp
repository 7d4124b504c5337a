// MS-DOS services through INT 21h. Names and buffers in the program's data
// are addressed with DS, which is the program's segment; a far buffer has
// its segment put into DS for the one call.
#include "platform/dos.h"

#include "platform/dos/dos_extra.h"

namespace platform {

namespace {

// Carries a call's inputs in and its results out: Int21 writes all four fields back, so a caller
// reads what DOS returned from the same struct.
struct Registers {
  uint16_t ax, bx, cx, dx;
};

// INT 21h with AX, BX, CX, DX, DS:DX pointing at our data; returns carry.
bool Int21(Registers& r) {
  bool carry;
  // Carry is taken straight from the flags after the INT. The memory clobber makes the compiler
  // store names and buffers before the call and reload them after it.
  asm volatile("int $0x21" : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "memory");
  return carry;
}

DosResult Result(bool carry, uint16_t ax) { return carry ? DosResult{ax, 0} : DosResult{0, ax}; }

// Keeps the low 16 bits of the address; that is the offset DOS needs because the data lies in the
// segment DS holds.
uint16_t Near(const void* p) { return uint16_t(reinterpret_cast<unsigned long>(p)); }

}  // namespace

uint16_t DosGetPsp() {
  Registers r{0x6200, 0, 0, 0};
  Int21(r);
  return r.bx;
}

DosResult DosOpen(const char* name, uint8_t access) {
  Registers r{uint16_t(0x3D00 | access), 0, 0, Near(name)};
  bool carry = Int21(r);
  return Result(carry, r.ax);
}

DosResult DosCreate(const char* name) {
  Registers r{0x3C00, 0, 0, Near(name)};
  bool carry = Int21(r);
  return Result(carry, r.ax);
}

DosResult DosRead(uint16_t handle, FarPtr buffer, uint16_t count) {
  uint16_t ax = 0x3F00, bx = handle, cx = count, dx = buffer.offset;
  bool carry;
  // The segment is already in SI when DS changes, and neither MOV nor POP touches the flags, so
  // DOS's carry survives until DS is back.
  asm volatile("pushw %%ds\n\tmovw %w5, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               : "S"(buffer.segment)
               : "memory");
  return Result(carry, ax);
}

DosResult DosReadData(uint16_t handle, void* buffer, uint16_t count) {
  Registers r{0x3F00, handle, count, Near(buffer)};
  bool carry = Int21(r);
  return Result(carry, r.ax);
}

DosResult DosWriteData(uint16_t handle, const void* data, uint16_t count) {
  Registers r{0x4000, handle, count, Near(data)};
  bool carry = Int21(r);
  return Result(carry, r.ax);
}

DosSeekResult DosSeek(uint16_t handle, uint8_t origin, int32_t offset) {
  uint32_t o = uint32_t(offset);
  // CX:DX takes the offset in two's complement: -2 goes in as CX = FFFFh, DX = FFFEh. The new
  // position comes back in DX:AX.
  Registers r{uint16_t(0x4200 | origin), handle, uint16_t(o >> 16), uint16_t(o)};
  bool carry = Int21(r);
  if (carry) return DosSeekResult{r.ax, 0};
  return DosSeekResult{0, (uint32_t(r.dx) << 16) | r.ax};
}

DosResult DosClose(uint16_t handle) {
  Registers r{0x3E00, handle, 0, 0};
  bool carry = Int21(r);
  return carry ? DosResult{r.ax, 0} : DosResult{0, 0};
}

DosResult DosAllocate(uint16_t paragraphs) {
  Registers r{0x4800, paragraphs, 0, 0};
  bool carry = Int21(r);
  // On a refusal BX holds the largest free block in paragraphs, so it is passed on beside the
  // error, where Result would give 0.
  return carry ? DosResult{r.ax, r.bx} : DosResult{0, r.ax};
}

namespace {
// Functions that take a block's segment in ES.
DosResult BlockCall(uint16_t ax, uint16_t segment, uint16_t bx) {
  bool carry;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tpopw %%es"
               : "=@ccc"(carry), "+a"(ax), "+b"(bx)
               : "r"(segment)
               : "memory");
  // BX goes out with the error because a refused 4Ah returns there the largest size the block can
  // have.
  return carry ? DosResult{ax, bx} : DosResult{0, 0};
}
}  // namespace

DosResult DosRelease(uint16_t segment) { return BlockCall(0x4900, segment, 0); }
DosResult DosResize(uint16_t segment, uint16_t paragraphs) { return BlockCall(0x4A00, segment, paragraphs); }

void DosWriteString(const char* text) {
  uint16_t length = 0;
  while (text[length]) ++length;
  DosWriteData(1, text, length);
}

void DosTerminate(uint8_t exitCode) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | exitCode)));
  __builtin_unreachable();
}

void DosCommandTail(char* text, uint16_t size) {
  FarPtr tail = MakeFar(DosGetPsp(), 0x80);
  uint8_t length = PeekByte(tail);
  uint16_t at = 0, n = 0;
  while (at < length && PeekByte(FarPtr{uint16_t(0x81 + at), tail.segment}) == ' ') ++at;
  // The n + 1 test keeps one byte for the terminator, so size must be at least 1. A tail of " ab
  // cd" with size 4 gives "ab ": inner blanks stay.
  for (; at < length && n + 1 < size; ++at, ++n) text[n] = char(PeekByte(FarPtr{uint16_t(0x81 + at), tail.segment}));
  text[n] = 0;
}

}  // namespace platform
