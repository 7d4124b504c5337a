/*
 * Runs the player's timer handler from inside its own, then compares the song's position before
 * and after to see what the interrupt did. Install() makes one watch the active one, and
 * Interrupt() reaches it through that static pointer. AfterPlayer() updates the atomics behind
 * Done(), Ms() and Progress(), and prints the rows and ticks.
 */
#include "frontends/modplay/song_watch.h"

#include "platform/cpu.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/tick_clock.h"

namespace modplay {

SongWatch* SongWatch::active_ = nullptr;

SongWatch::~SongWatch() {
  if (active_ == this) active_ = nullptr;
}

void SongWatch::Install() {
  active_ = this;
  // With interrupts off, no timer interrupt can reach the watch before player_ holds the handler
  // to chain to.
  platform::DisableInterrupts();
  player_ = platform::GetInterruptVector(player::kTimerVector);
  platform::SetInterruptVector(player::kTimerVector, platform::HandlerAddress(&SongWatch::Interrupt));
  platform::EnableInterrupts();
}

void SongWatch::Interrupt() {
  SongWatch& watch = *active_;
  // Saved before chaining, because the player's handler moves the song on.
  uint16_t rowBefore = player::song.row;
  uint16_t orderBefore = player::song.orderPos;
  platform::ChainInterrupt(watch.player_);
  watch.AfterPlayer(rowBefore, orderBefore);
}

// The order entry a pattern start took, from the position it started from.
uint16_t SongWatch::OrderStarted(uint16_t orderBefore) const {
  uint16_t length = player::moduleHeader.songLength;
  if (length > 128) length = 128;
  if (orderBefore < length) return orderBefore;
  uint8_t restart = player::moduleHeader.restartPos;
  // With length 10, position 4 gives 4, while position 10 gives the restart entry, or 0 if that is
  // 0x78 or more. The result stays below 128, inside visited_.
  return restart < 0x78 ? restart : 0;
}

void SongWatch::AfterPlayer(uint16_t rowBefore, uint16_t orderBefore) {
  if (Done()) return;
  uint32_t ms = player::tickClock.msCounter;
  ms_.store(ms, std::memory_order_relaxed);
  if (options_.capMs && ms >= options_.capMs) done_.store(true, std::memory_order_release);
  if (options_.stopAtMs) {
    if (ms >= options_.stopAtMs) done_.store(true, std::memory_order_release);
    progress_.store(double(ms) / options_.stopAtMs, std::memory_order_relaxed);
  }
  // Rows and ticks are looked at only on interrupts that leave subTick at 0.
  if (Done() || player::tickClock.subTick != 0) return;

  bool rowStart = player::song.tickCountdown == player::song.speed;
  // A row of 64 or more before the interrupt means that this row start also began a pattern.
  if (rowStart && rowBefore >= 64) {
    uint16_t order = OrderStarted(orderBefore);
    // Without a fixed length a repeated entry ends the watch here, before its row is printed. With
    // one, the song plays on through repeats.
    if (visited_[order] && !options_.stopAtMs) {
      done_.store(true, std::memory_order_release);
      return;
    }
    if (!visited_[order]) ++ordersVisited_;
    visited_[order] = true;
    uint16_t length = player::moduleHeader.songLength;
    // Progress counts distinct entries: 3 of 12 gives 0.25. The length test also prevents a
    // division by zero.
    if (!options_.stopAtMs && length > 0)
      progress_.store(double(ordersVisited_) / (length > 128 ? 128 : length), std::memory_order_relaxed);
  }
  if (rowStart && options_.rows)
    std::fprintf(options_.out, "%u %u %u\n", ms, unsigned(player::GetOrder()), unsigned(player::GetRow()));
  if (options_.ticks) {
    std::fprintf(options_.out, "%u", ms);
    for (uint16_t c = 0; c < player::module.channelCount; ++c) {
      const player::ChannelState& ch = player::channels[c];
      std::fprintf(options_.out, " %u %u %u", unsigned(ch.period), unsigned(ch.freqControl), unsigned(ch.volume));
    }
    std::fputc('\n', options_.out);
  }
}

}  // namespace modplay
