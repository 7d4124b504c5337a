#include "player/module_loader.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "player/card_access.h"
#include "player/module_source.h"
#include "player/player_state.h"
#include "player/profile.h"

namespace player {

const uint8_t PanTable[3][16] = {
    {6, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 8, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
};

namespace {

constexpr uint16_t kTransferParagraphs = 0x1000;  // 64 KB
// The largest sample the 16-bit length holds (kept even, as lengths are words).
constexpr uint16_t kLongestSample = 0xFFFE;

// The song's master volume by its channel count, so that eight channels
// together stay as loud as four.
uint16_t MasterVolumeFor(uint16_t channels) { return channels <= 4 ? 64 : channels <= 6 ? 48 : 32; }

void SetMasterVolumeValue(uint16_t v) { platform::StoreShared16(&module.masterVolume, v); }

void RereadShortHeader() {
  SourceRewind();
  SourceReadData(protracker::kHeader15Bytes, moduleHeader.headerBuffer);
}

bool MatchSignature() {
  const protracker::Signature* s = protracker::FindSignature(
      moduleHeader.headerBuffer + protracker::kSignatureAt,
      profile.fiveSignatures ? protracker::kShowSignatures : protracker::kAllSignatures);
  loader.patternPairs = 0;
  if (!s) return false;
  loader.patternPairs = s->patternPairs ? 1 : 0;
  module.channelCount = s->channels;
  SetMasterVolumeValue(MasterVolumeFor(s->channels));
  return true;
}

void TakeSongFields(uint16_t at) {
  moduleHeader.songLength = moduleHeader.headerBuffer[at];
  moduleHeader.restartPos = moduleHeader.headerBuffer[at + 1];
  uint16_t highest = 0;
  for (uint16_t i = 0; i < kOrderEntries; ++i) {
    uint8_t entry = moduleHeader.headerBuffer[at + 2 + i];
    moduleHeader.orderTable[i] = entry;
    if (entry > highest) highest = entry;
  }
  // Counted in 16 bits: an entry of 255 asks for 256 patterns. With pattern
  // pairs the count is of pairs, each as wide as the song.
  loader.patternCount = loader.patternPairs ? uint16_t(protracker::PairOfOrderEntry(uint8_t(highest)) + 1)
                                               : uint16_t(highest + 1);
}

void ReadPatterns(uint32_t size) {
  uint16_t segment = loader.patternSeg;
  // A read takes a 16-bit count, so a full 64 KB goes as 65,535 bytes plus one. A size of 0x11800
  // gives one such round, then 0x1800 bytes at the segment 0x1000 paragraphs higher.
  for (uint32_t whole = size >> 16; whole > 0; --whole) {
    SourceRead(0xFFFF, platform::MakeFar(segment, 0));
    SourceRead(1, platform::MakeFar(segment, 0xFFFF));
    segment = uint16_t(segment + 0x1000);
  }
  SourceRead(uint16_t(size), platform::MakeFar(segment, 0));
}

// Pattern pairs: the file's four-channel patterns 2p and 2p + 1 are the
// left and right halves of the song's eight-channel pattern p.
void ReadPatternPairs(uint16_t pairs) {
  constexpr uint16_t kHalfRow = 4 * protracker::kCellBytes;
  for (uint32_t half = 0; half < uint32_t(pairs) * 2; ++half)
    for (uint32_t row = 0; row < protracker::kRowsPerPattern; ++row) {
      uint32_t at = (half >> 1) * 2048u + row * 2u * kHalfRow + (half & 1) * kHalfRow;
      SourceRead(kHalfRow, platform::FarAdvance(platform::MakeFar(loader.patternSeg, 0), at));
    }
}

// Writes the L bytes of the transfer block to the card from address start,
// then the last byte once more behind them.
void UploadSample(uint32_t start, uint16_t length) {
  platform::FarPtr from = platform::MakeFar(loader.sampleBuffer, 0);
  uint8_t value = 0;
  for (uint16_t k = 0; k < length; ++k) {
    value = platform::PeekByte(platform::MakeFar(from.segment, k));
    WriteSampleByte(start + k, value);
  }
  WriteSampleByte(start + length, value);
}

void LoadSample(uint16_t index, const uint8_t* header) {
  sampleTable.length[index] = 0;
  uint16_t words = protracker::BigEndianWord(header + protracker::kSampleWords);
  if (words > 2) {
    // Samples beyond what the 16-bit length holds keep their first 65,534
    // bytes; the rest is passed over so the next sample is read from its place.
    uint32_t bytes = uint32_t(words) * 2;
    uint16_t length = bytes > kLongestSample ? kLongestSample : uint16_t(bytes);
    sampleTable.length[index] = length;
    SourceRead(length, platform::MakeFar(loader.sampleBuffer, 0));
    sampleTable.dramStart[index] = loader.dramNext;
    UploadSample(loader.dramNext, length);
    loader.dramNext = (loader.dramNext + length + 1) & 0xFFFFFFu;
    if (bytes > length) SourceSkip(bytes - length);
  }
  sampleTable.finetune[index] = header[protracker::kSampleFinetune];
  sampleTable.volume[index] = header[protracker::kSampleVolume];
  // Doubled without 16-bit wrap, and kept inside the sample: a loop that
  // starts at or past the end is no loop.
  uint32_t loopStart = protracker::BigEndianWord(header + protracker::kSampleLoopStart);
  uint32_t loopLength = protracker::BigEndianWord(header + protracker::kSampleLoopLength);
  if (loader.has31Samples || !profile.fifteenSampleLoopInBytes) {
    loopStart *= 2;
    loopLength *= 2;
  }
  uint16_t length = sampleTable.length[index];
  if (loopStart >= length)
    loopLength = 0;
  else if (loopStart + loopLength > length)
    loopLength = length - loopStart;
  sampleTable.loopLength[index] = uint16_t(loopLength);
  sampleTable.loopStart[index] = uint16_t(loopStart);
}

void SetInitialPans() {
  for (uint8_t voice = 0; voice < 16; ++voice) SetVoicePan(voice, InitialPan(voice));
}

}  // namespace

uint8_t InitialPan(uint8_t voice) {
  // The Amiga's: left, right, right, left, and so on.
  if (!profile.nearCentrePans) return (voice & 3) == 0 || (voice & 3) == 3 ? 0 : 15;
  return PanTable[module.channelCount / 2 - 2][voice];
}

bool ParseModule() {
  SetMasterVolumeValue(64);
  SourceReadData(kHeaderBytes, moduleHeader.headerBuffer);
  module.channelCount = 4;
  loader.has31Samples = MatchSignature() ? 1 : 0;
  if (!loader.has31Samples) RereadShortHeader();
  const protracker::Layout& layout = loader.has31Samples ? protracker::kLayout31 : protracker::kLayout15;
  TakeSongFields(layout.songFieldsAt);

  uint32_t size = uint32_t(loader.patternCount) * 256u * module.channelCount;
  platform::DosResult patterns = platform::DosAllocate(uint16_t(size / 16));
  if (patterns.error != 0) {
    module.loadError = kLoadNoMemory;
  } else {
    loader.patternSeg = patterns.value;
    loader.patternBytes = size;
    if (loader.patternPairs)
      ReadPatternPairs(loader.patternCount);
    else
      ReadPatterns(size);
    platform::DosResult transfer = platform::DosAllocate(kTransferParagraphs);
    if (transfer.error != 0) {
      // No module results from this load, so its pattern block goes back now.
      platform::DosRelease(loader.patternSeg);
      loader.patternBytes = 0;
      module.loadError = kLoadNoMemory;
    } else {
      loader.sampleBuffer = transfer.value;
      loader.dramNext = 0;
      for (uint16_t s = 0; s < layout.sampleCount; ++s)
        LoadSample(s, moduleHeader.headerBuffer + protracker::SampleHeaderAt(s));
      platform::DosRelease(loader.sampleBuffer);
      loader.sampleBuffer = 0;
      module.loadError = kLoadOk;
    }
  }
  SetInitialPans();
  return module.loadError == kLoadOk;
}

uint16_t LoadFromSource(const char* name) {
  if (!SourceOpen(name)) {
    module.loadError = kLoadOpenFailed;
    return module.loadError;
  }
  ParseModule();
  SourceClose();
  return module.loadError;
}

}  // namespace player
