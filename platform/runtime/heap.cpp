// The heap: 65,520 bytes directly behind the program's 64 KB segment, inside
// the program's own DOS block, handed out in 8-byte units and never freed.
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/runtime/start.h"

namespace platform {

namespace {
constexpr uint16_t kSegmentParagraphs = 0x1000;  // code, data and stack
constexpr uint16_t kHeapParagraphs = 0x0FFF;     // 65,520 bytes

uint32_t heapNext;  // linear addresses
uint32_t heapEnd;
}  // namespace

void StartHeap() {
  // Every start asks for the same size, so a program started again on the
  // same PC finds its block as it left it.
  const uint16_t psp = DosGetPsp();
  const bool granted = DosResize(psp, uint16_t(kSegmentParagraphs + kHeapParagraphs)).error == 0;
  heapNext = granted ? uint32_t(psp + kSegmentParagraphs) << 4 : 0;
  heapEnd = granted ? heapNext + uint32_t(kHeapParagraphs) * 16 : 0;
}

FarPtr HeapGetMem(uint16_t size) {
  uint32_t bytes = (uint32_t(size) + 7) & ~7u;
  if (heapNext + bytes > heapEnd) return FarPtr{0, 0};
  uint32_t at = heapNext;
  heapNext += bytes;
  return FarPtr{uint16_t(at & 15), uint16_t(at >> 4)};
}

uint32_t HeapFree() { return heapEnd - heapNext; }
uint32_t HeapNext() { return heapNext; }

}  // namespace platform
