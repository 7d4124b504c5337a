// The mixer's inner loops: one voice, a run of frames over which only its
// position changes, added into planar left and right accumulators.
#pragma once
#include <cstdint>

namespace machine::gf1 {

// The longest run the kernels take, and the card's longest block (the
// frames between two register writes that move voices are mixed in as few
// blocks as this allows: each costs a pass over the moving voices); the
// accumulators must have room for
// kMaxRun + kRunPadding frames from where a run starts (the 8-bit kernel
// works in groups of up to kRunPadding frames and adds zero beyond the run).
constexpr uint32_t kMaxRun = 1024;
constexpr uint32_t kRunPadding = 16;
// The fastest forward step the 8-bit kernel takes from a window of bytes:
// two bytes a frame, so that eight frames' pairs lie within 16 bytes and
// sixteen frames' within 64.
constexpr uint32_t kWindowStep = 1024;

// position: 20.9 fixed point, moving by step (signed) after every frame;
// every position a run reads is below 2^29. memory holds kMemoryBytes, a
// copy of byte 0 and kMemoryPadding - 1 bytes more, as Gf1 lays it out. The
// accumulators count 1/256 of an output unit.

// The 8-bit kernels: eight frames at a time in portable vector code, or
// from a window of bytes with AVX2 (eight frames) or AVX-512 VBMI (sixteen);
// the windowed ones take forward steps of at most kWindowStep. All give the
// same sums.
enum class Run8Kernel { kLanes, kWindow8, kWindow16 };
bool HostRuns(Run8Kernel kernel);
void RenderRun8With(Run8Kernel kernel, const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames,
                    int32_t gainLeft, int32_t gainRight, int32_t* left, int32_t* right);

// 8-bit samples at constant gains, 15-bit (32,767 = unity), by the fastest
// kernel the host runs that takes the step.
void RenderRun8(const uint8_t* memory, uint32_t position, int32_t step, uint32_t frames, int32_t gainLeft,
                int32_t gainRight, int32_t* left, int32_t* right);

// 8- or 16-bit samples with the gains worked out every frame from a 12.9
// volume that moves by volumeStep after each frame, times 16-bit pan gains.
void RenderRamped(const uint8_t* memory, bool sixteenBit, uint32_t position, int32_t step, uint32_t frames,
                  uint32_t volume, int32_t volumeStep, uint32_t panLeft, uint32_t panRight, int32_t* left,
                  int32_t* right);

// The accumulators as interleaved 16-bit output, left then right: each sum
// plus the block's constant, rounded from 1/256 of a unit and saturated.
void RenderOutput(const int32_t* left, const int32_t* right, int32_t constantLeft, int32_t constantRight,
                  uint32_t frames, int16_t* out);

// The interpolated sample under a position, at 2^9 times a byte's value, as
// both kernels read it: what a voice that does not move adds every frame.
int32_t SampleAt(const uint8_t* memory, bool sixteenBit, uint32_t position);

// The gain of one voice channel: a 16-bit volume gain times a 16-bit pan gain,
// rounded to 15 bits.
inline int32_t ChannelGain(uint32_t volumeGain, uint32_t panGain) {
  return int32_t((volumeGain * panGain + (1u << 16)) >> 17);
}

}  // namespace machine::gf1
