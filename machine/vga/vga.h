// The VGA as a device of the virtual PC: the DAC ports, the input status
// register with the 70 Hz retrace timing, the BIOS's mode sets (video
// memory cleared, default palette loaded) and frames of what the monitor
// shows. Video memory itself is plain real-mode memory that the program
// writes directly.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/core/bios.h"
#include "machine/core/machine.h"
#include "machine/core/port_device.h"
#include "machine/vga/dac.h"
#include "machine/vga/frame.h"
#include "platform/hw/vga.h"

namespace machine {

class Vga : public PortDevice, public VideoAdapter, public TimedDevice {
 public:
  // Claims the VGA's ports and serves the BIOS's video mode sets; once a
  // listener is set, asks the machine for time at each retrace. The
  // palette of the BIOS's current mode is loaded; video memory is left as
  // it is.
  explicit Vga(Machine& machine);

  uint8_t In8(uint16_t port, Clocks now) override;
  void Out8(uint16_t port, uint8_t value, Clocks now) override;
  std::string TraceNote(uint16_t port, bool write) const override;

  // Mode 0x13 is 320 x 200 graphics at segment 0xA000; every other mode is
  // shown as 80 x 25 colour text at segment 0xB800.
  void SetMode(uint8_t mode) override;

  // The next retrace to report, while anybody listens.
  Clocks NextNeed() const override { return nextRetrace_; }
  void OnTime(Clocks now) override;

  const Dac& Palette() const { return dac_; }

  // What the monitor shows now (the current mode's memory through the DAC).
  // Call on the program's thread, or while no program runs.
  Frame Snapshot() const;
  // The same as colour numbers and their palette.
  IndexedFrame IndexedSnapshot() const;

  // Told at the start of every vertical retrace n (the first after power-on
  // is 0) of what the screen shows there, on the program's thread: at the
  // program's next platform call, before it acts, once for each retrace
  // passed since the last frame. Retraces before the listener was set are
  // not reported. Setting either listener starts both from now.
  using FrameListener = std::function<void(uint64_t retrace, const Frame& frame)>;
  void SetFrameListener(FrameListener listener);
  // Told of the same retraces without a frame, for a listener that only
  // keeps time: no frame is drawn for it.
  using RetraceListener = std::function<void(uint64_t retrace)>;
  void SetRetraceListener(RetraceListener listener);

 private:
  uint8_t ReadStatus(Clocks now);
  void DeliverFramesUpTo(Clocks t);
  void StartListening();
  const Frame& CurrentFrame();

  Machine& machine_;
  Dac dac_;
  FrameListener listener_;
  RetraceListener retraceListener_;
  // What the last delivered frame was drawn from: a retrace that finds the
  // same mode, memory and palette passes that frame on without drawing.
  struct Drawn {
    bool graphics = false;
    std::vector<uint8_t> memory;
    Dac::Table colours{};
    uint8_t pixelMask = 0;
    Frame frame;
  };
  Drawn drawn_;
  uint64_t framesDelivered_ = 0;
  Clocks nextRetrace_ = kNever;  // the start of retrace framesDelivered_, kNever without a listener
  // The program's last status read, to tell a tight poll.
  uint64_t lastStatusCall_ = ~uint64_t(0);
  uint8_t lastStatus_ = 0;
};

}  // namespace machine
