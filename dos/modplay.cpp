// MODPLAY.COM FILE.MOD SECONDS [LOG]: plays a module through the player for
// that many seconds of the player's millisecond clock, stops it and exits
// with 0. With LOG, each row start goes there as "ms order row", ms being
// the player's millisecond counter, as host modplay --rows prints it.
// Exit codes: 1 the module cannot be opened, 3 DOS has too little memory,
// 4 a wrong command line, 5 the log cannot be written; 255 after Ctrl-C.
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos/dos_extra.h"
#include "platform/dos/program.h"
#include "platform/runtime.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/tick_clock.h"

namespace {

struct RowStart {
  uint32_t ms;
  uint8_t order, row;
};

constexpr uint16_t kRingSize = 256;  // a power of two
RowStart ring[kRingSize];
uint16_t ringHead;  // written by the interrupt
uint16_t ringTail;  // by the foreground
uint8_t done;
uint32_t stopAtMs;
platform::FarPtr playerVector;
platform::ExitProc previousExit;

// Runs in front of the player's timer handler and looks at the song after
// each of its interrupts.
void Watch() {
  platform::ChainInterrupt(playerVector);
  if (done) return;
  uint32_t ms = player::tickClock.msCounter;
  if (ms >= stopAtMs) {
    platform::StoreShared8(&done, 1);
    return;
  }
  if (player::tickClock.subTick != 0 || player::song.tickCountdown != player::song.speed) return;
  uint16_t head = ringHead;
  if (uint16_t(head - ringTail) == kRingSize) return;  // the foreground fell far behind; never at these rates
  ring[head & (kRingSize - 1)] = RowStart{ms, player::GetOrder(), player::GetRow()};
  platform::StoreShared16(&ringHead, uint16_t(head + 1));
}

void StopPlayerAtExit() {
  player::PlayerStop();
  platform::SetExitProc(previousExit);
}

char* PutDecimal(char* out, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) *out++ = digits[--n];
  return out;
}

// Writes the row starts gathered so far; false if DOS refuses.
bool DrainLog(uint16_t handle) {
  while (ringTail != platform::LoadShared16(&ringHead)) {
    const RowStart& r = ring[ringTail & (kRingSize - 1)];
    char line[32];
    char* end = PutDecimal(line, r.ms);
    *end++ = ' ';
    end = PutDecimal(end, r.order);
    *end++ = ' ';
    end = PutDecimal(end, r.row);
    *end++ = '\r';
    *end++ = '\n';
    uint16_t length = uint16_t(end - line);
    platform::DosResult w = platform::DosWriteData(handle, line, length);
    if (w.error || w.value != length) return false;
    ++ringTail;
  }
  return true;
}

// Splits the command tail at blanks; returns the number of words.
uint16_t Words(char* text, char** words, uint16_t most) {
  uint16_t n = 0;
  for (char* p = text; *p;) {
    while (*p == ' ' || *p == '\t') *p++ = 0;
    if (!*p) break;
    if (n == most) return uint16_t(most + 1);
    words[n++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return n;
}

bool ParseSeconds(const char* text, uint32_t& seconds) {
  seconds = 0;
  if (!*text) return false;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9' || seconds > 3600) return false;
    seconds = seconds * 10 + uint32_t(*text - '0');
  }
  return seconds >= 1 && seconds <= 3600;
}

[[noreturn]] void Fail(const char* message, const char* name, uint8_t code) {
  platform::DosWriteString("MODPLAY: ");
  platform::DosWriteString(message);
  platform::ConsoleWriteLine(name);
  platform::Halt(code);
}

}  // namespace

void ProgramMain() {
  char tail[128];
  char* words[3];
  platform::DosCommandTail(tail, sizeof tail);
  uint16_t count = Words(tail, words, 3);
  uint32_t seconds = 0;
  if (count < 2 || count > 3 || !ParseSeconds(words[1], seconds))
    Fail("usage: MODPLAY FILE.MOD SECONDS [LOG]", "", 4);
  stopAtMs = seconds * 1000;

  uint16_t log = 0;
  if (count == 3) {
    platform::DosResult created = platform::DosCreate(words[2]);
    if (created.error) Fail("cannot write ", words[2], 5);
    log = created.value;
  }

  player::PlayerPowerOn();
  previousExit = platform::SetExitProc(StopPlayerAtExit);
  player::DetectCard();
  player::PlayerInit();
  uint8_t name[128];
  uint8_t length = 0;
  while (words[0][length] && length < 126) {
    name[1 + length] = uint8_t(words[0][length]);
    ++length;
  }
  name[0] = length;
  player::LoadModule(name, 0);
  if (!player::flags.moduleLoaded) {
    if (player::module.loadError == player::kLoadNoMemory) Fail("too little free memory for ", words[0], 3);
    Fail("cannot open ", words[0], 1);
  }

  player::PlayerStart();
  platform::DisableInterrupts();
  playerVector = platform::GetInterruptVector(player::kTimerVector);
  platform::SetInterruptVector(player::kTimerVector, platform::HandlerAddress(Watch));
  platform::EnableInterrupts();
  bool written = true;
  while (!platform::LoadShared8(&done))
    if (log) written = DrainLog(log) && written;
  player::PlayerStop();
  if (log) {
    written = DrainLog(log) && written;
    platform::DosClose(log);
    if (!written) Fail("cannot write ", words[2], 5);
  }
}
