#include "player/row_sequencer.h"

#include "platform/far_memory.h"
#include "platform/hw/gf1.h"
#include "player/channel_output.h"
#include "player/profile.h"
#include "player/tables.h"
#include "player/tick_effects.h"

namespace player {

namespace {

constexpr uint8_t kRowsPerPattern = protracker::kRowsPerPattern;
constexpr uint8_t kRestartLimit = 0x78;

// Where the row's cells begin, taken once before the channels: a Bxx on an
// earlier channel moves the song position, not the row being read.
uint32_t RowAt() {
  uint8_t pattern = moduleHeader.orderTable[song.songPos];
  if (loader.patternPairs) pattern = uint8_t(pattern >> 1);
  uint16_t rowBytes = uint16_t(module.channelCount * protracker::kCellBytes);
  return uint32_t(pattern) * rowBytes * kRowsPerPattern + uint32_t(song.patternPos) * rowBytes;
}

// The cell at a byte position of pattern memory; a position outside the
// pattern block reads as an empty cell.
Cell ReadCell(uint32_t position) {
  uint8_t bytes[protracker::kCellBytes] = {0, 0, 0, 0};
  if (position + protracker::kCellBytes <= loader.patternBytes)
    platform::CopyFromFar(bytes, platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), position),
                          protracker::kCellBytes);
  return protracker::DecodeCell(bytes);
}

// Positions past the order list's end (or its 128 entries).
void StartPattern() {
  uint16_t length = moduleHeader.songLength;
  if (length > kOrderEntries) length = kOrderEntries;
  if (!profile.orderEndGoesToRestart) song.songPos = uint8_t(song.songPos & 0x7F);
  if (song.songPos >= length)
    song.songPos = profile.orderEndGoesToRestart && moduleHeader.restartPos < kRestartLimit ? moduleHeader.restartPos : 0;
  song.patternPending = 0;
  song.patternStarted = 1;
  song.startedOrder = song.songPos;
}

void NextPosition() {
  song.patternPos = song.breakPos;
  song.breakPos = 0;
  song.jumpFlag = 0;
  song.songPos = uint8_t(song.songPos + 1);
  song.patternPending = 1;
}

// The effects that act once at a row start follow the note's set-up; all
// others put the period's frequency back, as each way of playing does it.
bool RowStartRefreshes(const Cell& cell) {
  if (profile.pitchRefreshByEffectNumber)
    return cell.effect >= kTremolo && !IsExtended(cell, kNoteCut) && !IsExtended(cell, kNoteDelay);
  return cell.effect <= kSetPanning || cell.effect == kVolumeSlide;
}

void StartChannel(ChannelState& channel, const Cell& cell) {
  BeginTick(channel);
  channel.cellPeriod = cell.period;
  channel.effect = cell.effect;
  channel.effectParam = cell.param;
  // SampleTable has 31 entries: larger sample numbers count as none.
  if (cell.sample != 0 && cell.sample <= kSampleSlots) SampleSetUp(channel, cell.sample);
  if (cell.period != 0) NoteSetUp(channel, cell);
  if (RowStartRefreshes(cell)) Play(channel, channel.period);
  RowStartEffects[cell.effect](channel, cell.param);
}

// After a row start's tick: the next row, the repeats of a pattern delay, a
// loop's jump back, and the next pattern after the last row, a jump or a
// break (whose order entry StartPattern checks at the next row start).
void EndRowTick() {
  song.patternPos = uint8_t(song.patternPos + 1);
  if (song.delay) {
    song.delayLeft = song.delay;
    song.delay = 0;
  }
  if (song.delayLeft && --song.delayLeft) song.patternPos = uint8_t(song.patternPos - 1);
  if (song.breakFlag) {
    song.breakFlag = 0;
    song.patternPos = song.breakPos;
    song.breakPos = 0;
  }
  if (song.patternPos >= kRowsPerPattern || song.jumpFlag) NextPosition();
}

}  // namespace

void ResetSong() {
  SetRow(kRowsShown);
  SetOrderPos(0);
  song.speed = 6;
  song.counter = uint8_t(song.speed - 1);
  song.songPos = 0;
  // A break taken just before the song before was stopped stays for this
  // song's first pattern.
  if (!song.patternPending) song.patternPos = 0;
  song.patternPending = 1;
  song.breakPos = 0;
  song.jumpFlag = 0;
  song.breakFlag = 0;
  song.delay = 0;
  song.delayLeft = 0;
  song.stopped = 0;
}

void StartAtOrder(uint8_t order) {
  song.songPos = order;
  SetOrderPos(order);
}

void SetTempo(uint8_t tempo) {
  song.tempo = tempo;
  uint32_t rate = uint32_t(tempo) * 2u / 5u;
  uint32_t high = (rate << 16) / 1000u;
  uint32_t remainder = (rate << 16) % 1000u;
  uint32_t low = (remainder << 16) / 1000u;
  song.tickStep = (high << 16) | low;
}

void SongTick() {
  song.rowStarted = 0;
  song.patternStarted = 0;
  if (song.stopped) return;
  if (++song.counter < song.speed) return TickEffects();
  StartRow();
}

void StartRow() {
  song.counter = 0;
  if (song.delayLeft) {
    TickEffects();
  } else {
    if (song.patternPending) StartPattern();
    SetOrderPos(uint16_t(song.songPos + 1));
    SetRow(uint16_t(song.patternPos + 1));
    song.rowStarted = 1;
    const uint32_t rowAt = RowAt();
    for (uint16_t c = 0; c < module.channelCount; ++c)
      StartChannel(channels[c], ReadCell(rowAt + uint32_t(c) * protracker::kCellBytes));
  }
  EndRowTick();
}

}  // namespace player
