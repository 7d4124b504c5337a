#include "player/row_sequencer.h"

#include "platform/far_memory.h"
#include "platform/hw/gf1.h"
#include "player/protracker_sequencer.h"
#include "player/tables.h"

namespace player {

namespace {

constexpr uint16_t kRowsPerPattern = protracker::kRowsPerPattern;
constexpr uint8_t kRestartLimit = 0x78;

uint16_t CellBytesPerRow() { return uint16_t(module.channelCount * 4); }

// The cell at a byte position of pattern memory; a position outside the
// pattern block reads as an empty cell.
Cell ReadCell(uint32_t position) {
  uint8_t bytes[protracker::kCellBytes] = {0, 0, 0, 0};
  if (position + protracker::kCellBytes <= loader.patternBytes)
    platform::CopyFromFar(bytes, platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), position),
                          protracker::kCellBytes);
  return protracker::DecodeCell(bytes);
}

bool IsNoteDelay(const Cell& cell) { return cell.effect == kExtended && SubCommandOf(cell.param) == kNoteDelay; }
bool IsNoteCut(const Cell& cell) { return cell.effect == kExtended && SubCommandOf(cell.param) == kNoteCut; }

// Orders past the list's end (or past its 128 entries) lead to the restart.
void StartPattern() {
  uint16_t length = moduleHeader.songLength;
  if (length > kOrderEntries) length = kOrderEntries;
  if (song.orderPos >= length) SetOrderPos(moduleHeader.restartPos < kRestartLimit ? moduleHeader.restartPos : 0);
  uint8_t pattern = moduleHeader.orderTable[song.orderPos];
  song.rowPtr = uint32_t(pattern) * module.channelCount * 256u;
  SetRow(song.breakRow);
  song.rowPtr += uint32_t(song.breakRow) * CellBytesPerRow();
  song.breakRow = 0;
  SetOrderPos(uint16_t(song.orderPos + 1));
}

void StartChannel(ChannelState& channel, const Cell& cell) {
  channel.lastVolume = channel.volume;
  // SampleTable has 31 entries: larger sample numbers count as none.
  if (cell.sample != 0 && cell.sample <= kSampleSlots) SampleSetUp(channel, cell.sample);
  if (cell.period != 0) NoteSetUp(channel, cell);
  channel.arpIndex = 0;
  channel.effect = cell.effect;
  channel.effectParam = cell.param;
  // The frequency refresh goes by the effect's number, not its meaning:
  // from 7 (tremolo) up, every effect and every E sub-command but note cut
  // and note delay puts back the period's own frequency, undoing a vibrato
  // or an arpeggio the row before left; effects 0 to 6 keep it.
  if (cell.effect >= kTremolo && !IsNoteCut(cell) && !IsNoteDelay(cell)) channel.freqControl = FreqOf(channel.period);
  RowStartEffects[cell.effect](channel, cell.param);
  channel.rowTick = 0;
}

}  // namespace

void ResetSong() {
  SetRow(kRowsPerPattern);
  SetOrderPos(0);
  song.speed = 6;
  song.tickCountdown = 1;
  ProTrackerResetSong();
}

void SetTempo(uint8_t tempo) {
  uint32_t rate = uint32_t(tempo) * 2u / 5u;
  uint32_t high = (rate << 16) / 1000u;
  uint32_t remainder = (rate << 16) % 1000u;
  uint32_t low = (remainder << 16) / 1000u;
  song.tickStep = (high << 16) | low;
}

void StartRow() {
  song.tickCountdown = song.speed;
  if (song.row >= kRowsPerPattern) StartPattern();
  for (uint16_t c = 0; c < module.channelCount; ++c) StartChannel(channels[c], ReadCell(song.rowPtr + 4u * c));
  SetRow(uint16_t(song.row + 1));
  song.rowPtr += CellBytesPerRow();
}

void SampleSetUp(ChannelState& channel, uint16_t sampleNumber) {
  uint16_t s = uint16_t(sampleNumber - 1);
  channel.prevSampleNum = channel.sampleNum;
  channel.sampleNum = sampleNumber;
  channel.volume = sampleTable.volume[s] >= 64 ? 63 : sampleTable.volume[s];
  channel.trigger = kTriggerSwap;
  channel.sampleStart = sampleTable.dramStart[s];
  // The finetune is a 4-bit value; PeriodTable has a row for each.
  channel.finetuneRow = uint16_t(sampleTable.finetune[s] & 0x0F);
  channel.voiceMode = 0;
  channel.sampleEnd = sampleTable.length[s];
  channel.loopStart = sampleTable.loopStart[s];
  channel.loopLength = sampleTable.loopLength[s];
  if (channel.loopLength > 2) {
    channel.voiceMode = platform::gf1::kLoop;
    uint16_t loopEnd = uint16_t(channel.loopStart + channel.loopLength);
    if (loopEnd <= channel.sampleEnd) channel.sampleEnd = loopEnd;
  }
}

void NoteSetUp(ChannelState& channel, const Cell& cell) {
  channel.portaTarget = PeriodTable[channel.finetuneRow][NoteOf(cell.period)];
  if (cell.effect == kTonePortamento || cell.effect == kTonePortamentoVolumeSlide) return;
  if (IsNoteDelay(cell) && (cell.param & 0x0F) != 0) {
    channel.trigger = kTriggerNone;
    return;
  }
  channel.trigger = kTriggerNote;
  channel.vibratoPos = 0;
  channel.period = channel.portaTarget;
  channel.freqControl = FreqOf(channel.period);
}

}  // namespace player
