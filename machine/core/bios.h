// The BIOS: the timer tick handler on vector 08h, the data area, the video
// mode service and the console's teletype output into text memory.
#pragma once
#include <cstdint>

namespace machine {

class Machine;

// The display adapter behind the video service: sets a mode (clearing video
// memory unless bit 7 of the mode is set, and loading the mode's palette).
class VideoAdapter {
 public:
  virtual ~VideoAdapter() = default;
  virtual void SetMode(uint8_t mode) = 0;
};

class Bios {
 public:
  static constexpr uint16_t kSegment = 0xF000;
  static constexpr uint16_t kTimerHandlerOffset = 0xFEA5;
  static constexpr uint16_t kIretOffset = 0xFF53;
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  explicit Bios(Machine& machine) : machine_(machine) {}

  // Vector table, data area and text screen as at power-on.
  void PowerOn();
  void AttachVideo(VideoAdapter* adapter) { video_ = adapter; }

  void SetVideoMode(uint8_t mode);
  uint8_t VideoMode() const;
  // Teletype output of one character at the cursor, with CR, LF, BS and BEL.
  void Teletype(uint8_t ch);

  uint32_t TickCount() const;

 private:
  void TimerTick();
  bool TextMode() const;

  Machine& machine_;
  VideoAdapter* video_ = nullptr;
};

}  // namespace machine
