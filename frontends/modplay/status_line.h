// The live run's status line: where the song is (time, order, pattern,
// row), its pace, each channel's loudness, and the listener's controls,
// fitted to the terminal's width.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/module_info/module_layout.h"
#include "frontends/modplay/program_session.h"
#include "frontends/modplay/song_length.h"

namespace modplay {

struct Controls {
  bool paused = false;
  uint32_t muted = 0;  // a bit per channel
  int volumePercent = 100;
};

class StatusLine {
 public:
  explicit StatusLine(const std::optional<module_info::ModuleLayout>& layout) : layout_(layout) {}

  // What the length pass found, once it is known; endless: the song plays
  // without end, so it has no duration to show.
  void Know(const SongTimes& times, bool endless);
  void See(const std::vector<SongEvent>& events);
  // The program starts again at that order entry (its clock from 0): the
  // elapsed time goes on from the moment the song first reached that entry
  // in the length pass, or, for one the pass did not reach, from where it was.
  void StartAgainAt(uint8_t order);

  // At most `columns` characters: the least useful fields are left out
  // first (pace, pattern, row, order, volume, the channels), and the time
  // and the pause stay longest.
  std::string Text(const Controls& controls, size_t columns) const;
  uint32_t ElapsedMs() const;
  uint8_t Order() const { return order_; }

 private:
  std::optional<module_info::ModuleLayout> layout_;
  std::optional<SongTimes> times_;
  bool endless_ = false;
  // Elapsed = base_ + the program's own milliseconds since its start.
  int64_t base_ = 0;
  uint32_t runMs_ = 0;
  // After a new start, until its first row: where the clock is to stand.
  std::optional<int64_t> restartAt_;
  uint8_t order_ = 0, row_ = 0;
  uint16_t speed_ = 6, tempo_ = 125;
  std::vector<uint16_t> volumes_;
};

// The keys, for h and ?: short lines, to fit a narrow terminal.
std::vector<std::string> KeyHelp();

}  // namespace modplay
