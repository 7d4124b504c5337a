/*
 * Turns a module's byte stream into a pattern block in DOS memory, sample data on the card and
 * entries in sampleTable. The source is read forward in the order header, patterns, samples, with
 * one rewind when no signature matches. The signature decides the header's form, and with it the
 * place of the song fields, the number of samples and the unit of the loop fields. After a
 * successful load the pattern block stays allocated under loader.patternSeg, while the transfer
 * block lives only as long as the sample loop. The outcome travels in module.loadError.
 */
#include "player/module_loader.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "player/card_access.h"
#include "player/module_source.h"
#include "player/player_state.h"

namespace player {

const uint8_t PanTable[3][16] = {
    {6, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 8, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
};

namespace {

constexpr uint16_t kSignatureAt = 1080;
// The song fields follow a 20-byte start and the 30-byte sample headers: 20 + 31 * 30 = 950, or 20
// + 15 * 30 = 470.
constexpr uint16_t kSongFields31 = 950;
constexpr uint16_t kSongFields15 = 470;
constexpr uint16_t kHeader15Bytes = 600;
constexpr uint16_t kTransferParagraphs = 0x1000;  // 64 KB
// The largest sample the 16-bit length holds (kept even, as lengths are words).
constexpr uint16_t kLongestSample = 0xFFFE;

struct Signature {
  char text[5];
  uint16_t channelCount;
  uint16_t masterVolume;
};

const Signature kSignatures[] = {
    {"M.K.", 4, 64}, {"FLT4", 4, 64}, {"6CHN", 6, 48}, {"8CHN", 8, 32}, {"OCTA", 8, 32},
};

uint16_t BigEndianWord(const uint8_t* at) { return uint16_t((at[0] << 8) | at[1]); }

void SetMasterVolumeValue(uint16_t v) { platform::StoreShared16(&module.masterVolume, v); }

// Leaves the read position at byte 600 (470 + 2 + 128), where the patterns of the 15-sample form
// begin; the first read had already gone past it.
void RereadShortHeader() {
  SourceRewind();
  SourceReadData(kHeader15Bytes, moduleHeader.headerBuffer);
}

bool MatchSignature() {
  const uint8_t* at = moduleHeader.headerBuffer + kSignatureAt;
  for (const Signature& s : kSignatures) {
    if (at[0] == uint8_t(s.text[0]) && at[1] == uint8_t(s.text[1]) && at[2] == uint8_t(s.text[2]) &&
        at[3] == uint8_t(s.text[3])) {
      module.channelCount = s.channelCount;
      SetMasterVolumeValue(s.masterVolume);
      return true;
    }
  }
  return false;
}

void TakeSongFields(uint16_t at) {
  moduleHeader.songLength = moduleHeader.headerBuffer[at];
  moduleHeader.restartPos = moduleHeader.headerBuffer[at + 1];
  // All 128 entries are scanned, also those past songLength: the samples lie behind every stored
  // pattern, so a pattern left out of the count would shift each sample read.
  uint16_t highest = 0;
  for (uint16_t i = 0; i < kOrderEntries; ++i) {
    uint8_t entry = moduleHeader.headerBuffer[at + 2 + i];
    moduleHeader.orderTable[i] = entry;
    if (entry > highest) highest = entry;
  }
  // Counted in 16 bits: an entry of 255 asks for 256 patterns.
  loader.patternCount = uint16_t(highest + 1);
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
  // Stays 0 for samples of at most two words, which makes the loop check below clear their loop
  // length too.
  sampleTable.length[index] = 0;
  uint16_t words = BigEndianWord(header + 22);
  if (words > 2) {
    // Samples beyond what the 16-bit length holds keep their first 65,534
    // bytes; the rest is passed over so the next sample is read from its place.
    uint32_t bytes = uint32_t(words) * 2;
    uint16_t length = bytes > kLongestSample ? kLongestSample : uint16_t(bytes);
    sampleTable.length[index] = length;
    SourceRead(length, platform::MakeFar(loader.sampleBuffer, 0));
    sampleTable.dramStart[index] = loader.dramNext;
    UploadSample(loader.dramNext, length);
    // The extra 1 covers the repeated last byte, so the next sample does not overwrite it; the
    // mask keeps the address within 24 bits.
    loader.dramNext = (loader.dramNext + length + 1) & 0xFFFFFFu;
    if (bytes > length) SourceSkip(bytes - length);
  }
  sampleTable.finetune[index] = header[24];
  sampleTable.volume[index] = header[25];
  // Doubled without 16-bit wrap, and kept inside the sample: a loop that
  // starts at or past the end is no loop.
  uint32_t loopStart = BigEndianWord(header + 26);
  uint32_t loopLength = BigEndianWord(header + 28);
  if (loader.has31Samples) {
    loopStart *= 2;
    loopLength *= 2;
  }
  // Tested against the stored, possibly shortened length. With 1000 bytes, a loop at 800 of length
  // 400 is cut to 200.
  uint16_t length = sampleTable.length[index];
  if (loopStart >= length)
    loopLength = 0;
  else if (loopStart + loopLength > length)
    loopLength = length - loopStart;
  sampleTable.loopLength[index] = uint16_t(loopLength);
  sampleTable.loopStart[index] = uint16_t(loopStart);
}

void SetInitialPans() {
  const uint8_t* row = PanTable[module.channelCount / 2 - 2];
  for (uint8_t voice = 0; voice < 16; ++voice) SetVoicePan(voice, row[voice]);
}

}  // namespace

bool ParseModule() {
  // Set before the signature is looked up, because a match may replace it with a lower volume.
  SetMasterVolumeValue(64);
  SourceReadData(kHeaderBytes, moduleHeader.headerBuffer);
  module.channelCount = 4;
  uint16_t songFields = kSongFields31;
  loader.has31Samples = MatchSignature() ? 1 : 0;
  if (!loader.has31Samples) {
    RereadShortHeader();
    songFields = kSongFields15;
  }
  TakeSongFields(songFields);

  // Each pattern has 64 rows of 4 bytes per channel, so 20 patterns of 4 channels take 20,480
  // bytes, or 1280 paragraphs. The size is a multiple of 16, and even 256 patterns of 8 channels
  // need only 32,768 paragraphs, which fits the 16-bit request.
  uint32_t size = uint32_t(loader.patternCount) * 256u * module.channelCount;
  platform::DosResult patterns = platform::DosAllocate(uint16_t(size / 16));
  if (patterns.error != 0) {
    module.loadError = kLoadNoMemory;
  } else {
    loader.patternSeg = patterns.value;
    loader.patternBytes = size;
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
      uint16_t sampleCount = loader.has31Samples ? 31 : 15;
      for (uint16_t s = 0; s < sampleCount; ++s) LoadSample(s, moduleHeader.headerBuffer + 20 + 30 * s);
      platform::DosRelease(loader.sampleBuffer);
      loader.sampleBuffer = 0;
      module.loadError = kLoadOk;
    }
  }
  // Runs after a refused allocation as well; channelCount is 4, 6 or 8 by now, which selects row
  // 0, 1 or 2.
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
