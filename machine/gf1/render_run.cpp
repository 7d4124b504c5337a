#include "machine/gf1/render_run.h"

#include <cstring>
#include <string>

#include "machine/gf1/gain_tables.h"
#include "machine/gf1/voice.h"

// The portable 8-bit kernel and the output stage are written with vector
// types; on x86-64 each is built for the baseline and for wider vector
// units, and the widest the host runs is picked once at start-up. What the
// host runs is read from what the C library found when it started: asking
// the processor again costs a trap to the hypervisor in a virtual machine,
// a good part of a short render's start.
#if defined(__x86_64__) && defined(__GNUC__)
#define BRONTILE_BYTE_WINDOW
#include <immintrin.h>
// (glibc's header is C, which clang's C++ does not take.)
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define BRONTILE_GLIBC_FEATURES
#include <sys/platform/x86.h>
#define BRONTILE_HOST_HAS(feature) CPU_FEATURE_ACTIVE(feature)
#else
#define BRONTILE_HOST_HAS(feature) BuiltinHas(#feature)
#endif
#endif

namespace machine::gf1 {

namespace {

// Frames a group of lanes takes, in the 8-lane kernels.
constexpr uint32_t kGroup = 8;
static_assert(kGroup <= kRunPadding);

typedef int32_t Lanes __attribute__((vector_size(4 * kGroup)));
typedef uint32_t ULanes __attribute__((vector_size(4 * kGroup)));

#if defined(BRONTILE_BYTE_WINDOW) && !defined(BRONTILE_GLIBC_FEATURES)
bool BuiltinHas(const char* feature) {
  __builtin_cpu_init();
  const std::string name = feature;
  if (name == "AVX2") return __builtin_cpu_supports("avx2");
  if (name == "AVX512F") return __builtin_cpu_supports("avx512f");
  if (name == "AVX512BW") return __builtin_cpu_supports("avx512bw");
  if (name == "AVX512_VBMI") return __builtin_cpu_supports("avx512vbmi");
  return false;
}
#endif

// A kernel's body, compiled into each of its builds.
#define BRONTILE_BODY inline __attribute__((always_inline))

}  // namespace

namespace {

// First the byte pair under each frame's cursor is fetched (the only part
// that cannot run in lanes), then interpolation and both gains run eight
// frames at a time. The sample is kept at 2^9 times its byte value.
BRONTILE_BODY void Run8Lanes(const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, int32_t gainLeft,
                             int32_t gainRight, int32_t* left, int32_t* right) {
  alignas(32) uint32_t pairs[kMaxRun + kGroup];
  uint32_t p = position;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* at = memory + (p >> 9);
    pairs[i] = at[0] | (uint32_t(at[1]) << 8);
    p += uint32_t(step);
  }
  const uint32_t padded = (frames + kGroup - 1) & ~(kGroup - 1);
  for (uint32_t i = frames; i < padded; ++i) pairs[i] = 0;  // silence past the run

  ULanes positions;
  for (uint32_t lane = 0; lane < kGroup; ++lane) positions[lane] = position + lane * uint32_t(step);
  const uint32_t groupStep = uint32_t(step) * kGroup;
  for (uint32_t i = 0; i < padded; i += kGroup) {
    ULanes pair;
    std::memcpy(&pair, pairs + i, sizeof pair);
    Lanes x = Lanes(pair << 24) >> 24;
    Lanes y = Lanes(pair << 16) >> 24;
    Lanes fraction = Lanes(positions & 0x1FF);
    Lanes sample = x * 512 + (y - x) * fraction;
    Lanes sumLeft, sumRight;
    std::memcpy(&sumLeft, left + i, sizeof sumLeft);
    std::memcpy(&sumRight, right + i, sizeof sumRight);
    sumLeft += (sample * gainLeft) >> 8;
    sumRight += (sample * gainRight) >> 8;
    std::memcpy(left + i, &sumLeft, sizeof sumLeft);
    std::memcpy(right + i, &sumRight, sizeof sumRight);
    positions += groupStep;
  }
}

void RenderRun8Lanes(const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, int32_t gainLeft,
                     int32_t gainRight, int32_t* left, int32_t* right) {
  Run8Lanes(memory, position, step, frames, gainLeft, gainRight, left, right);
}

#ifdef BRONTILE_BYTE_WINDOW
__attribute__((target("avx2"))) void RenderRun8LanesAvx2(const uint8_t* memory, uint32_t position, int32_t step,
                                                        uint32_t frames, int32_t gainLeft, int32_t gainRight,
                                                        int32_t* left, int32_t* right) {
  Run8Lanes(memory, position, step, frames, gainLeft, gainRight, left, right);
}
// A forward run of at most two bytes a frame: the eight frames of a group
// read their pairs from the 16 bytes at the group's first cursor, picked
// out by one byte shuffle instead of eight loads. Each lane gets x and y as
// the high bytes of two 16-bit halves, and one multiply-add of those with
// (512 - fraction, fraction) gives 256 times x × 512 + (y - x) × fraction.
__attribute__((target("avx2"))) void RenderRun8Window(const uint8_t* memory, uint32_t position, int32_t step,
                                                     uint32_t frames, int32_t gainLeft, int32_t gainRight,
                                                     int32_t* left, int32_t* right) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i positions =
      _mm256_add_epi32(_mm256_set1_epi32(int32_t(position)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(step)));
  const __m256i groupStep = _mm256_set1_epi32(step * int32_t(kGroup));
  // Bytes d and d + 1 of the window into bytes 1 and 3 of the lane, zero into 0 and 2.
  const __m256i pick = _mm256_set1_epi32(0x01800080);
  const __m256i fractionMask = _mm256_set1_epi32(0x1FF);
  const __m256i unity = _mm256_set1_epi32(512);
  const __m256i gainL = _mm256_set1_epi32(gainLeft), gainR = _mm256_set1_epi32(gainRight);
  uint32_t first = position;
  for (uint32_t i = 0; i < frames; i += kGroup) {
    const uint32_t base = first >> 9;
    const __m256i window =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + base)));
    const __m256i offset = _mm256_slli_epi32(
        _mm256_sub_epi32(_mm256_srli_epi32(positions, 9), _mm256_set1_epi32(int32_t(base))), 8);
    __m256i pair = _mm256_shuffle_epi8(window, _mm256_add_epi32(_mm256_add_epi32(offset, _mm256_slli_epi32(offset, 16)), pick));
    if (frames - i < kGroup)  // silence past the run
      pair = _mm256_and_si256(pair, _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(frames - i)), lanes));
    const __m256i fraction = _mm256_and_si256(positions, fractionMask);
    const __m256i weights = _mm256_add_epi32(_mm256_sub_epi32(unity, fraction), _mm256_slli_epi32(fraction, 16));
    const __m256i sample = _mm256_srai_epi32(_mm256_madd_epi16(pair, weights), 8);
    __m256i* l = reinterpret_cast<__m256i*>(left + i);
    __m256i* r = reinterpret_cast<__m256i*>(right + i);
    _mm256_storeu_si256(l, _mm256_add_epi32(_mm256_loadu_si256(l), _mm256_srai_epi32(_mm256_mullo_epi32(sample, gainL), 8)));
    _mm256_storeu_si256(r, _mm256_add_epi32(_mm256_loadu_si256(r), _mm256_srai_epi32(_mm256_mullo_epi32(sample, gainR), 8)));
    positions = _mm256_add_epi32(positions, groupStep);
    first += uint32_t(step) * kGroup;
  }
}

// The same sixteen frames at a time, from a 64-byte window: the byte
// permute picks any of its bytes, and the mask zeroes the low halves. Each
// lane's byte offset into the window, q >> 9 of its position q relative to
// the window's start (below 2^15), is bits 9..16 of q: one multishift
// copies them into bytes 1 and 3 of the lane at once. (GCC 12 warns of the
// undefined first operand inside its shift intrinsics.)
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RenderRun8Window16(
    const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, int32_t gainLeft, int32_t gainRight,
    int32_t* left, int32_t* right) {
  constexpr uint32_t kWide = 16;
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i positions =
      _mm512_add_epi32(_mm512_set1_epi32(int32_t(position)), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(step)));
  const __m512i groupStep = _mm512_set1_epi32(step * int32_t(kWide));
  // Bits 9..16 of each dword into its bytes 1 and 3 (bit 41 for the high
  // dword of a qword); bytes 0 and 2 are masked off by the permute.
  const __m512i offsetBits = _mm512_set1_epi64(0x2900290009000900ll);
  const __m512i next = _mm512_set1_epi32(0x01000000);  // byte 3 takes d + 1
  const __mmask64 highBytes = 0xAAAAAAAAAAAAAAAAull;  // bytes 1 and 3 of every lane
  const __m512i fractionMask = _mm512_set1_epi32(0x1FF);
  const __m512i unity = _mm512_set1_epi32(512);
  const __m512i gainL = _mm512_set1_epi32(gainLeft), gainR = _mm512_set1_epi32(gainRight);
  uint32_t first = position;
  for (uint32_t i = 0; i < frames; i += kWide) {
    const uint32_t base = first >> 9;
    const __m512i window = _mm512_loadu_si512(memory + base);
    const __m512i relative = _mm512_sub_epi32(positions, _mm512_set1_epi32(int32_t(base << 9)));
    const __m512i index = _mm512_add_epi32(_mm512_multishift_epi64_epi8(offsetBits, relative), next);
    __m512i pair = _mm512_maskz_permutexvar_epi8(highBytes, index, window);
    if (frames - i < kWide) pair = _mm512_maskz_mov_epi32(__mmask16((1u << (frames - i)) - 1), pair);
    const __m512i fraction = _mm512_and_si512(positions, fractionMask);
    const __m512i weights = _mm512_add_epi32(_mm512_sub_epi32(unity, fraction), _mm512_slli_epi32(fraction, 16));
    const __m512i sample = _mm512_srai_epi32(_mm512_madd_epi16(pair, weights), 8);
    _mm512_storeu_si512(left + i, _mm512_add_epi32(_mm512_loadu_si512(left + i),
                                                   _mm512_srai_epi32(_mm512_mullo_epi32(sample, gainL), 8)));
    _mm512_storeu_si512(right + i, _mm512_add_epi32(_mm512_loadu_si512(right + i),
                                                    _mm512_srai_epi32(_mm512_mullo_epi32(sample, gainR), 8)));
    positions = _mm512_add_epi32(positions, groupStep);
    first += uint32_t(step) * kWide;
  }
}
#pragma GCC diagnostic pop

#endif

}  // namespace

bool HostRuns(Run8Kernel kernel) {
  switch (kernel) {
    case Run8Kernel::kLanes: return true;
#ifdef BRONTILE_BYTE_WINDOW
    case Run8Kernel::kWindow8: return BRONTILE_HOST_HAS(AVX2);
    case Run8Kernel::kWindow16: return BRONTILE_HOST_HAS(AVX512BW) && BRONTILE_HOST_HAS(AVX512_VBMI);
#endif
    default: return false;
  }
}

namespace {

using Run8Function = void (*)(const uint8_t*, uint32_t, int32_t, uint32_t, int32_t, int32_t, int32_t*, int32_t*);

// The portable kernel in the widest build the host runs.
#ifdef BRONTILE_BYTE_WINDOW
const Run8Function kLanes = BRONTILE_HOST_HAS(AVX2) ? RenderRun8LanesAvx2 : RenderRun8Lanes;
#else
const Run8Function kLanes = RenderRun8Lanes;
#endif

Run8Function Run8For(Run8Kernel kernel) {
  switch (kernel) {
#ifdef BRONTILE_BYTE_WINDOW
    case Run8Kernel::kWindow16: return RenderRun8Window16;
    case Run8Kernel::kWindow8: return RenderRun8Window;
#endif
    default: return kLanes;
  }
}

// The fastest windowed kernel the host runs, chosen once at start-up rather
// than at every run.
Run8Function FastestWindow() {
  return Run8For(HostRuns(Run8Kernel::kWindow16)  ? Run8Kernel::kWindow16
                 : HostRuns(Run8Kernel::kWindow8) ? Run8Kernel::kWindow8
                                                  : Run8Kernel::kLanes);
}

const Run8Function kFastestWindow = FastestWindow();

}  // namespace

void RenderRun8With(Run8Kernel kernel, const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames,
                    int32_t gainLeft, int32_t gainRight, int32_t* left, int32_t* right) {
  Run8For(kernel)(memory, position, step, frames, gainLeft, gainRight, left, right);
}

void RenderRun8(const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, int32_t gainLeft,
                int32_t gainRight, int32_t* left, int32_t* right) {
  const bool forward = step > 0 && step <= int32_t(kWindowStep);
  (forward ? kFastestWindow : kLanes)(memory, position, step, frames, gainLeft, gainRight, left, right);
}

namespace {

int32_t Saturate(int32_t x) { return x < -32768 ? -32768 : x > 32767 ? 32767 : x; }

// Sixteen frames at a time, each left and right pair packed into one 32-bit
// lane, which in memory is the interleaved pair: one AVX-512 register, or
// two of AVX2.
BRONTILE_BODY void Output(const int32_t* left, const int32_t* right, int32_t constantLeft, int32_t constantRight,
                          uint32_t frames, int16_t* out) {
  constexpr uint32_t kWide = 16;
  typedef int32_t Wide __attribute__((vector_size(4 * kWide)));
  typedef uint32_t UWide __attribute__((vector_size(4 * kWide)));
  const int32_t roundLeft = constantLeft + 128, roundRight = constantRight + 128;
  uint32_t i = 0;
  for (; i + kWide <= frames; i += kWide) {
    Wide l, r;
    std::memcpy(&l, left + i, sizeof l);
    std::memcpy(&r, right + i, sizeof r);
    l = (l + roundLeft) >> 8;
    r = (r + roundRight) >> 8;
    l = l < -32768 ? -32768 : l;
    l = l > 32767 ? 32767 : l;
    r = r < -32768 ? -32768 : r;
    r = r > 32767 ? 32767 : r;
    UWide pairs = (UWide(l) & 0xFFFF) | (UWide(r) << 16);
    std::memcpy(out + 2 * i, &pairs, sizeof pairs);
  }
  for (; i < frames; ++i) {
    out[2 * i] = int16_t(Saturate((left[i] + roundLeft) >> 8));
    out[2 * i + 1] = int16_t(Saturate((right[i] + roundRight) >> 8));
  }
}

using OutputFunction = void (*)(const int32_t*, const int32_t*, int32_t, int32_t, uint32_t, int16_t*);

void OutputBase(const int32_t* left, const int32_t* right, int32_t constantLeft, int32_t constantRight,
                uint32_t frames, int16_t* out) {
  Output(left, right, constantLeft, constantRight, frames, out);
}

#ifdef BRONTILE_BYTE_WINDOW
__attribute__((target("avx2"))) void OutputAvx2(const int32_t* left, const int32_t* right, int32_t constantLeft,
                                               int32_t constantRight, uint32_t frames, int16_t* out) {
  Output(left, right, constantLeft, constantRight, frames, out);
}

__attribute__((target("avx512f"))) void OutputAvx512(const int32_t* left, const int32_t* right, int32_t constantLeft,
                                                    int32_t constantRight, uint32_t frames, int16_t* out) {
  Output(left, right, constantLeft, constantRight, frames, out);
}

const OutputFunction kOutput = BRONTILE_HOST_HAS(AVX512F) ? OutputAvx512
                               : BRONTILE_HOST_HAS(AVX2)  ? OutputAvx2
                                                          : OutputBase;
#else
const OutputFunction kOutput = OutputBase;
#endif

}  // namespace

void RenderOutput(const int32_t* left, const int32_t* right, int32_t constantLeft, int32_t constantRight,
                  uint32_t frames, int16_t* out) {
  kOutput(left, right, constantLeft, constantRight, frames, out);
}

namespace {

// 16-bit samples: the address counts samples within a 256 KiB bank and the
// bank bits 19..18 stay where they are, as the card translates it.
int32_t Word(const uint8_t* memory, uint32_t address) {
  uint32_t byte = (address & 0xC0000) | ((address & 0x1FFFF) << 1);
  return int16_t(memory[byte] | (memory[byte + 1] << 8));
}

// The interpolated sample under a position, at 2^9 times a byte's value.
template <bool kWide>
int32_t SampleAt(const uint8_t* memory, uint32_t p) {
  uint32_t address = (p >> 9) & kAddressMask;
  int32_t fraction = int32_t(p & 0x1FF);
  if constexpr (kWide) {
    int32_t x = Word(memory, address);
    int32_t y = Word(memory, (address + 1) & kAddressMask);
    return 2 * x + (((y - x) * fraction) >> 8);
  } else {
    int32_t x = int8_t(memory[address]);
    int32_t y = int8_t(memory[address + 1]);
    return (x << 9) + (y - x) * fraction;
  }
}

template <bool kWide>
void Ramped(const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, uint32_t volume,
            int32_t volumeStep, uint32_t panLeft, uint32_t panRight, int32_t* left, int32_t* right) {
  const uint16_t* gains = VolumeGainTable();
  uint32_t p = position;
  for (uint32_t i = 0; i < frames; ++i) {
    int32_t sample = SampleAt<kWide>(memory, p);
    uint32_t gain = gains[(volume >> 9) & 0xFFF];
    left[i] += (sample * ChannelGain(gain, panLeft)) >> 8;
    right[i] += (sample * ChannelGain(gain, panRight)) >> 8;
    p += uint32_t(step);
    volume += uint32_t(volumeStep);
  }
}

}  // namespace

int32_t SampleAt(const uint8_t* memory, bool sixteenBit, uint32_t position) {
  return sixteenBit ? SampleAt<true>(memory, position) : SampleAt<false>(memory, position);
}

void RenderRamped(const uint8_t* memory, bool sixteenBit, uint32_t position, int32_t step, uint32_t frames,
                  uint32_t volume, int32_t volumeStep, uint32_t panLeft, uint32_t panRight, int32_t* left,
                  int32_t* right) {
  if (sixteenBit) {
    Ramped<true>(memory, position, step, frames, volume, volumeStep, panLeft, panRight, left, right);
  } else {
    Ramped<false>(memory, position, step, frames, volume, volumeStep, panLeft, panRight, left, right);
  }
}

}  // namespace machine::gf1
