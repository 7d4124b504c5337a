// The live run's status line: where the song is (time, order, pattern,
// row), its pace, each channel's loudness, and the listener's controls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/module_info/module_layout.h"
#include "frontends/modplay/program_session.h"

namespace modplay {

struct Controls {
  bool paused = false;
  uint32_t muted = 0;  // a bit per channel
  int volumePercent = 100;
};

class StatusLine {
 public:
  StatusLine(const std::optional<module_info::ModuleLayout>& layout, std::optional<uint32_t> durationMs)
      : layout_(layout), durationMs_(durationMs) {}
  void See(const std::vector<SongEvent>& events);
  std::string Text(const Controls& controls) const;
  uint32_t Ms() const { return ms_; }
  uint8_t Order() const { return order_; }

 private:
  std::optional<module_info::ModuleLayout> layout_;
  std::optional<uint32_t> durationMs_;
  uint32_t ms_ = 0;
  uint8_t order_ = 0, row_ = 0;
  uint16_t speed_ = 6, tempo_ = 125;
  std::vector<uint16_t> volumes_;
};

// The keys, for h and ?.
std::vector<std::string> KeyHelp();

}  // namespace modplay
