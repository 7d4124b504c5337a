#include "machine/vga/vga.h"

#include <algorithm>

#include "machine/core/memory.h"
#include "machine/vga/default_palettes.h"
#include "machine/vga/frame_render.h"
#include "machine/vga/retrace_timing.h"

namespace machine {

namespace {

using namespace platform::vga;

constexpr uint32_t kWindowBytes = 0x10000;
constexpr uint32_t kTextBytes = 0x8000;
constexpr uint16_t kBlankCell = 0x0720;  // space, light grey on black
// The bytes a frame is drawn from: a byte a pixel, or two a text cell.
constexpr uint32_t kGraphicsBytes = kGraphicsWidth * kGraphicsHeight;
constexpr uint32_t kTextCellBytes = kTextColumns * kTextRows * 2;

}  // namespace

Vga::Vga(Machine& machine) : machine_(machine) {
  machine_.Bus().Claim(kFirstPort, kLastPort, this);
  machine_.BiosServices().AttachVideo(this);
  machine_.AddTimedDevice(this, Moment::kForeground);
  dac_.Load(machine_.BiosServices().VideoMode() == kGraphicsMode ? DefaultGraphicsPalette() : DefaultTextPalette());
}

uint8_t Vga::In8(uint16_t port, Clocks now) {
  switch (port) {
    case kInputStatusPort: return ReadStatus(now);
    case kPixelMaskPort: return dac_.PixelMask();
    case kDacReadIndexPort: return dac_.State();
    case kDacWriteIndexPort: return dac_.WriteIndex();
    case kDacDataPort: return dac_.ReadData();
    default: return 0xFF;  // registers not modelled
  }
}

void Vga::Out8(uint16_t port, uint8_t value, Clocks now) {
  switch (port) {
    case kPixelMaskPort: dac_.SetPixelMask(value); break;
    case kDacReadIndexPort: dac_.SetReadIndex(value); break;
    case kDacWriteIndexPort: dac_.SetWriteIndex(value); break;
    case kDacDataPort: dac_.WriteData(value); break;
    default: break;
  }
}

std::string Vga::TraceNote(uint16_t port, bool write) const {
  switch (port) {
    case kInputStatusPort: return write ? std::string() : "input status";
    case kPixelMaskPort: return "pixel mask";
    case kDacReadIndexPort: return write ? "dac read index" : "dac state";
    case kDacWriteIndexPort: return "dac write index";
    case kDacDataPort: return "dac data";
    default: return {};
  }
}

// A program that reads the status again right after reading it, with the
// same answer, is polling: time passes to the status's next change and the
// read is answered as of that moment. This spares thousands of
// reads a frame. Where a span of the program's run ends first, the wait
// yields there and goes on when the program is resumed.
uint8_t Vga::ReadStatus(Clocks now) {
  if (machine_.InInterrupt()) return RetraceTiming::StatusAt(now);
  const uint64_t call = machine_.ForegroundCalls();
  const bool polling = call == lastStatusCall_ + 1;
  Clocks at = now;
  uint8_t status = RetraceTiming::StatusAt(at);
  if (polling && status == lastStatus_) {
    Clocks edge = RetraceTiming::NextStatusChange(at);
    machine_.WaitUntil(edge);
    at = std::min(edge, machine_.Now());  // earlier only when a quit cut the wait short
    status = RetraceTiming::StatusAt(at);
    DeliverFramesUpTo(at);
  }
  lastStatusCall_ = call;
  lastStatus_ = status;
  return status;
}

void Vga::SetMode(uint8_t mode) {
  RealModeMemory& mem = machine_.Memory();
  const bool clear = !(mode & kKeepMemory);
  if ((mode & ~kKeepMemory) == kGraphicsMode) {
    if (clear) std::fill_n(mem.data() + RealModeMemory::Linear(kGraphicsSegment, 0), kWindowBytes, uint8_t(0));
    dac_.Load(DefaultGraphicsPalette());
  } else {
    if (clear)
      for (uint32_t i = 0; i < kTextBytes; i += 2) mem.SetWord(kTextSegment, uint16_t(i), kBlankCell);
    dac_.Load(DefaultTextPalette());
  }
}

Frame Vga::Snapshot() const { return ToRgb(IndexedSnapshot()); }

IndexedFrame Vga::IndexedSnapshot() const {
  const RealModeMemory& mem = machine_.Memory();
  if (machine_.BiosServices().VideoMode() == kGraphicsMode)
    return IndexGraphics(mem.data() + RealModeMemory::Linear(kGraphicsSegment, 0), dac_);
  return IndexText(mem.data() + RealModeMemory::Linear(kTextSegment, 0), dac_);
}

const Frame& Vga::CurrentFrame() {
  const bool graphics = machine_.BiosServices().VideoMode() == kGraphicsMode;
  const uint8_t* memory =
      machine_.Memory().data() + RealModeMemory::Linear(graphics ? kGraphicsSegment : kTextSegment, 0);
  const uint32_t bytes = graphics ? kGraphicsBytes : kTextCellBytes;
  const bool same = !drawn_.frame.rgb.empty() && drawn_.graphics == graphics &&
                    drawn_.pixelMask == dac_.PixelMask() && drawn_.colours == dac_.Colours() &&
                    std::equal(memory, memory + bytes, drawn_.memory.begin(), drawn_.memory.end());
  if (!same) {
    drawn_.graphics = graphics;
    drawn_.memory.assign(memory, memory + bytes);
    drawn_.colours = dac_.Colours();
    drawn_.pixelMask = dac_.PixelMask();
    drawn_.frame = Snapshot();
  }
  return drawn_.frame;
}

void Vga::SetFrameListener(FrameListener listener) {
  listener_ = std::move(listener);
  StartListening();
}

void Vga::SetRetraceListener(RetraceListener listener) {
  retraceListener_ = std::move(listener);
  StartListening();
}

// The machine's time is asked for only once somebody listens: a machine
// without a listener (modplay's) spends nothing on the display.
void Vga::StartListening() {
  framesDelivered_ = RetraceTiming::RetracesStartedBy(machine_.Now());
  nextRetrace_ = listener_ || retraceListener_ ? RetraceTiming::RetraceStart(framesDelivered_) : kNever;
  machine_.NeedMoved();
}

void Vga::OnTime(Clocks now) { DeliverFramesUpTo(now); }

void Vga::DeliverFramesUpTo(Clocks t) {
  if (!listener_ && !retraceListener_) return;  // a listener set later starts from its own moment
  const uint64_t due = RetraceTiming::RetracesStartedBy(t);
  if (due <= framesDelivered_) return;
  if (listener_) {
    const Frame& frame = CurrentFrame();
    for (uint64_t n = framesDelivered_; n < due; ++n) listener_(n, frame);
  }
  if (retraceListener_)
    for (uint64_t n = framesDelivered_; n < due; ++n) retraceListener_(n);
  framesDelivered_ = due;
  nextRetrace_ = RetraceTiming::RetraceStart(due);
}

}  // namespace machine
