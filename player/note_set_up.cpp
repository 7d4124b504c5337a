// A channel's sample and note set-up at a row start, and the sample offset
// (9xx) that moves where its note begins.
#include "platform/hw/gf1.h"
#include "player/channel_output.h"
#include "player/profile.h"
#include "player/row_sequencer.h"
#include "player/tables.h"

namespace player {

namespace {

// ProTracker's tone portamento target: the cell's note in the channel's
// finetune row, by its scan (one note lower for negative finetunes).
void SetTonePortamento(ChannelState& channel, uint16_t cellPeriod) {
  uint16_t n = 0;
  while (n < kNotesPerRow && cellPeriod < PeriodTable[channel.finetuneRow][n]) ++n;
  if (n == kNotesPerRow) n = kHighestNote;
  if ((channel.finetuneRow & 8) && n > 0) --n;
  channel.portaTarget = PeriodTable[channel.finetuneRow][n];
  channel.tonePortaUp = channel.portaTarget < channel.period ? 1 : 0;
  if (channel.portaTarget == channel.period) channel.portaTarget = 0;
}

}  // namespace

void SampleSetUp(ChannelState& channel, uint16_t sampleNumber) {
  uint16_t s = uint16_t(sampleNumber - 1);
  channel.prevSampleNum = channel.sampleNum;
  channel.sampleNum = sampleNumber;
  channel.volume = sampleTable.volume[s] > MaxVolume() ? MaxVolume() : sampleTable.volume[s];
  channel.trigger = kTriggerSwap;
  channel.sampleStart = sampleTable.dramStart[s];
  // The finetune is a 4-bit value; PeriodTable has a row for each.
  channel.finetuneRow = uint16_t(sampleTable.finetune[s] & 0x0F);
  channel.voiceMode = 0;
  channel.sampleEnd = sampleTable.length[s];
  channel.loopStart = sampleTable.loopStart[s];
  channel.loopLength = sampleTable.loopLength[s];
  channel.loopEnd = 0;
  if (channel.loopLength > 2) {
    channel.voiceMode = platform::gf1::kLoop;
    channel.loopEnd = uint16_t(channel.loopStart + channel.loopLength);
    if (channel.loopEnd <= channel.sampleEnd) channel.sampleEnd = channel.loopEnd;
  }
  // ProTracker's play of the sample begins at its start and runs to the
  // loop's end, or for a loop from the start (loopsAtOnce), through the
  // whole sample first.
  channel.playOffset = 0;
  channel.playLength = channel.voiceMode && channel.loopStart != 0 ? channel.loopEnd : sampleTable.length[s];
}

void NoteSetUp(ChannelState& channel, const Cell& cell) {
  if (!profile.finetuneCommandIgnored && IsExtended(cell, kSetFinetune)) channel.finetuneRow = uint16_t(cell.param & 0x0F);
  const uint16_t period = PeriodTable[channel.finetuneRow][NoteOf(cell.period)];
  if (profile.portamentoTargetKept) channel.portaTarget = period;
  if (cell.effect == kTonePortamento || cell.effect == kTonePortamentoVolumeSlide) {
    if (!profile.portamentoTargetKept) SetTonePortamento(channel, cell.period);
    return;
  }
  if (IsExtended(cell, kNoteDelay)) {
    if (!profile.noteDelayHoldsTheSetUp) {
      channel.period = period;  // the card keeps its period until the note starts
      return;
    }
    if (cell.param & 0x0F) {
      channel.trigger = kTriggerNone;
      return;
    }
  }
  if (!profile.offsetWithoutMemory && cell.effect == kSampleOffset) SampleOffset(channel, cell.param);
  StartNote(channel, period);
}

void StartNote(ChannelState& channel, uint16_t period) {
  channel.period = period;
  Play(channel, period);
  if (!(channel.waveControl & 0x04)) channel.vibratoPos = 0;
  if (!(channel.waveControl & 0x40)) channel.tremoloPos = 0;
  Restart(channel);
}

// 9xx.
void SampleOffset(ChannelState& channel, uint8_t param) {
  if (profile.offsetWithoutMemory) {
    uint16_t offset = uint16_t(param << 8);
    if (offset >= channel.sampleEnd) offset = channel.sampleEnd == 0 ? 0 : uint16_t(channel.sampleEnd - 1);
    channel.startOffset = offset;
    return;
  }
  if (param) channel.offsetMemory = param;
  uint16_t offset = uint16_t(channel.offsetMemory << 8);
  if (offset < channel.playLength) {
    channel.playLength = uint16_t(channel.playLength - offset);
    channel.playOffset = uint16_t(channel.playOffset + offset);
  } else {
    channel.playLength = 2;
  }
}

}  // namespace player
