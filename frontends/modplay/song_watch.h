// Follows the player from in front of its timer interrupt: after each of the
// player's interrupts it reads the song records, reports row starts and song
// ticks, and tells when the order list has been played once or the time is up.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/far_memory.h"

namespace modplay {

struct WatchOptions {
  bool rows = false;         // print "ms order row" at each row start
  bool ticks = false;        // print "ms" and each channel's "period freqControl volume" at each song tick
  uint32_t stopAtMs = 0;     // 0: stop when the song comes back to an order entry it has played
  uint32_t capMs = 0;        // and in any case here (0: no cap)
  std::FILE* out = stdout;
};

class SongWatch {
 public:
  explicit SongWatch(WatchOptions options) : options_(options) {}
  ~SongWatch();

  // On the program's thread, right after PlayerStart: puts the watch on
  // vector 08h in front of the player's handler. PlayerStop takes both off.
  void Install();

  bool Done() const { return done_.load(std::memory_order_acquire); }
  uint32_t Ms() const { return ms_.load(std::memory_order_relaxed); }
  // How far through the song the watch has seen it get, 0..1.
  double Progress() const { return progress_.load(std::memory_order_relaxed); }

 private:
  static void Interrupt();
  void AfterPlayer(uint16_t rowBefore, uint16_t orderBefore);
  uint16_t OrderStarted(uint16_t orderBefore) const;

  static SongWatch* active_;
  WatchOptions options_;
  platform::FarPtr player_{};
  bool visited_[128] = {};
  uint32_t ordersVisited_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<uint32_t> ms_{0};
  std::atomic<double> progress_{0};
};

}  // namespace modplay
