// The sub-commands of effect E. One table serves the row start and the later
// ticks: each sub-command looks at the tick's count (0 at a row start, and
// on the repeated ticks 0 of a pattern delay).
#include "player/channel_output.h"
#include "player/row_sequencer.h"
#include "player/tick_effects.h"

namespace player {

namespace {

void NoEffect(ChannelState&, uint8_t) {}

bool TickZero() { return song.counter == 0; }

void FinePortamentoUp(ChannelState& channel, uint8_t y) {
  if (TickZero()) PortamentoUp(channel, y);
}

void FinePortamentoDown(ChannelState& channel, uint8_t y) {
  if (TickZero()) PortamentoDown(channel, y);
}

void Glissando(ChannelState& channel, uint8_t y) {
  if (!profile.glissandoIgnored) channel.glissando = y;
}

void VibratoWaveform(ChannelState& channel, uint8_t y) {
  if (!profile.waveformsIgnored) channel.waveControl = uint8_t((channel.waveControl & 0xF0) | y);
}

void TremoloWaveform(ChannelState& channel, uint8_t y) {
  if (!profile.waveformsIgnored) channel.waveControl = uint8_t((channel.waveControl & 0x0F) | (y << 4));
}

void SetFinetune(ChannelState& channel, uint8_t y) {
  if (!profile.finetuneCommandIgnored) channel.finetuneRow = y;
}

// E60 marks the row; E6x plays back to it x times, the count kept per
// channel across patterns.
void PatternLoop(ChannelState& channel, uint8_t y) {
  if (profile.patternLoopIgnored || !TickZero()) return;
  if (y == 0) {
    channel.loopRow = song.patternPos;
    return;
  }
  if (channel.loopCount == 0)
    channel.loopCount = y;
  else if (--channel.loopCount == 0)
    return;
  song.breakPos = channel.loopRow;
  song.breakFlag = 1;
}

// Every y ticks from the row start; at tick 0 only without a note, whose
// start is a trigger already.
void RetriggerEvery(ChannelState& channel, uint8_t y) {
  if (y == 0 || song.counter % y != 0) return;
  if (TickZero() && (profile.retriggerOnLaterTicksOnly || channel.cellPeriod)) return;
  Retrigger(channel);
}

void FineVolumeUp(ChannelState& channel, uint8_t y) {
  if (TickZero()) channel.volume = channel.volume + y > MaxVolume() ? MaxVolume() : uint16_t(channel.volume + y);
}

void FineVolumeDown(ChannelState& channel, uint8_t y) {
  if (TickZero()) channel.volume = channel.volume < y ? 0 : uint16_t(channel.volume - y);
}

void NoteCut(ChannelState& channel, uint8_t y) {
  if (song.counter != y) return;
  if (!profile.noteCutStopsTheVoice) {
    channel.volume = 0;
  } else if (y != 0) {
    channel.period = 0;
    Play(channel, 0);
  }
}

void NoteDelay(ChannelState& channel, uint8_t y) {
  if (song.counter != y) return;
  if (!profile.noteDelayHoldsTheSetUp) {
    if (channel.cellPeriod) Retrigger(channel);
  } else if (y != 0) {
    StartNote(channel, channel.portaTarget);  // ED0's note started with the row
  }
}

void PatternDelay(ChannelState&, uint8_t y) {
  if (!profile.patternDelayIgnored && TickZero() && song.delayLeft == 0) song.delay = uint8_t(y + 1);
}

}  // namespace

// E0x (the Amiga's filter), E8x and EFx do nothing on this card.
constinit const EffectTable<ChannelEffect> ExtendedEffects(NoEffect, {
    {kFinePortamentoUp, FinePortamentoUp},
    {kFinePortamentoDown, FinePortamentoDown},
    {kGlissandoControl, Glissando},
    {kVibratoWaveform, VibratoWaveform},
    {kSetFinetune, SetFinetune},
    {kPatternLoop, PatternLoop},
    {kTremoloWaveform, TremoloWaveform},
    {kRetrigger, RetriggerEvery},
    {kFineVolumeUp, FineVolumeUp},
    {kFineVolumeDown, FineVolumeDown},
    {kNoteCut, NoteCut},
    {kNoteDelay, NoteDelay},
    {kPatternDelay, PatternDelay},
});

}  // namespace player
