// DetectCard: the card's base port from the ULTRASND environment variable.
#include "platform/dos.h"
#include "platform/far_memory.h"
#include "player/player.h"
#include "player/player_state.h"

namespace player {

namespace {

constexpr uint16_t kEnvironmentSegmentAt = 0x2C;
const char kVariable[] = "ULTRASND";
constexpr uint8_t kVariableLength = 8;

uint8_t EnvByte() { return platform::PeekByte(platform::MakeFar(envScan.envSeg, envScan.index)); }

// Appends to the length-prefixed buffer; characters past 255 are dropped.
void Append(uint8_t ch) {
  if (envScan.text[0] == 255) return;
  envScan.text[0] = uint8_t(envScan.text[0] + 1);
  envScan.text[envScan.text[0]] = ch;
}

// Copies characters up to a stop byte (or a zero) into the buffer and
// returns the byte that stopped it. The scan stays inside the segment.
uint8_t TakeUntil(uint8_t stop) {
  envScan.text[0] = 0;
  for (;;) {
    uint8_t ch = EnvByte();
    if (ch == 0 || ch == stop || envScan.index == 0xFFFF) return ch;
    Append(ch);
    ++envScan.index;
  }
}

bool NameIsVariable() {
  if (envScan.text[0] != kVariableLength) return false;
  for (uint8_t i = 0; i < kVariableLength; ++i)
    if (envScan.text[1 + i] != uint8_t(kVariable[i])) return false;
  return true;
}

// Finds the ULTRASND string and leaves its value in the buffer (empty when
// there is none).
void FindValue() {
  envScan.index = 0;
  envScan.text[0] = 0;
  if (EnvByte() == 0) return;
  for (;;) {
    uint8_t stoppedAt = TakeUntil('=');
    // A string without an equals sign has no value, whatever its name.
    bool match = stoppedAt == '=' && NameIsVariable();
    if (!match) TakeUntil(0);
    if (envScan.index == 0xFFFF) break;
    ++envScan.index;
    if (match) {
      TakeUntil(0);
      return;
    }
    if (EnvByte() == 0) break;
  }
  envScan.text[0] = 0;
}

// The first three characters' codes less that of "0", as hexadecimal digits;
// a value shorter than three characters counts its missing ones as "0".
uint16_t PortFromValue() {
  uint16_t digits[3];
  for (uint8_t i = 0; i < 3; ++i) digits[i] = i < envScan.text[0] ? uint16_t(envScan.text[1 + i] - '0') : 0;
  return uint16_t(digits[0] * 256 + digits[1] * 16 + digits[2]);
}

}  // namespace

void DetectCard() {
  envScan.envSeg = platform::PeekWord(platform::MakeFar(platform::DosGetPsp(), kEnvironmentSegmentAt));
  FindValue();
  if (envScan.text[0] == 0) return;
  SetBasePort(PortFromValue());
  flags.cardFound = 1;
}

}  // namespace player
