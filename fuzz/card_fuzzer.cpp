// Drives the card alone through a sequence of port accesses at chosen
// moments. Each 4-byte record is one access: byte 0 its kind (bits 5-6:
// in8, out8, in16, out16), its port (bit 4: the 0x100 group, bits 0-3 the
// port in it) and a long pause (bit 7); bytes 1-2 the value; byte 3 the
// pause before it in clocks (times 64 for a long one). The sanitizers watch
// every voice read, and the frames must come at a rate that 14 to 32 active
// voices give.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "machine/gf1/gf1.h"
#include "platform/hw/gf1.h"

namespace {

class RateCheck : public machine::AudioSink {
 public:
  void Frames(const int16_t* interleavedLR, size_t frames, uint32_t rate) override {
    if (rate < 19293 || rate > 44100) {
      std::fprintf(stderr, "card fuzzer: %u frames a second\n", rate);
      std::abort();
    }
  }
};

constexpr uint16_t kBase = platform::gf1::kDefaultBasePort;
// About 100 ms of card time: a few thousand frames of up to 32 voices.
constexpr machine::Clocks kLongest = machine::kPitHz / 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  RateCheck sink;
  machine::Gf1 card(kBase);
  card.SetSink(&sink);
  machine::Clocks now = 0;
  for (size_t i = 0; i + 4 <= size && now < kLongest; i += 4) {
    const uint8_t kind = data[i];
    const uint16_t value = uint16_t(data[i + 1] | data[i + 2] << 8);
    now += (kind & 0x80 ? 64u : 1u) * data[i + 3] + 1;
    const uint16_t port = uint16_t(kBase + (kind & 0x10 ? platform::gf1::kHighPortsFirst : 0) + (kind & 0x0F));
    switch ((kind >> 5) & 3) {
      case 0: card.In8(port, now); break;
      case 1: card.Out8(port, uint8_t(value), now); break;
      case 2: card.In16(port, now); break;
      default: card.Out16(port, value, now); break;
    }
  }
  card.RunUntil(now);
  return 0;
}
