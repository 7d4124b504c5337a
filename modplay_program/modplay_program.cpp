/*
 * Takes one module from the command line to the end of its song. ModplayMain reads the tail, has
 * the file judged unless /F is given, loads it, starts the player and then idles in the
 * foreground. The song watch, running in the timer interrupt, raises the flag that ends this wait
 * and fills the ring of row starts that the loop prints. Errors leave through Fail, which does not
 * return.
 */
#include "modplay_program/modplay_program.h"

#include "modplay_program/command_line.h"
#include "modplay_program/modplay_marks.h"
#include "modplay_program/module_verdict.h"
#include "modplay_program/song_watch.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "player/module_loader.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/profile.h"
#include "player/row_sequencer.h"

namespace modplay_program {

namespace {

platform::ExitProc previousExit;

// However the program ends, the timer goes back to the BIOS.
void StopPlayerAtExit() {
  player::PlayerStop();
  platform::SetExitProc(previousExit);
}

// Digits come out lowest first, so 305 is held as 5, 0, 3 and copied backwards. Ten places fit the
// largest 32-bit value, and 0 still gives one digit. No terminating zero is written: the caller
// goes on at the returned position.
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

// Empties the ring at each call; a ring left to fill up drops the row starts that follow.
void PrintRowStarts() {
  RowStart r;
  while (TakeRowStart(r)) {
    char line[32];
    char* end = PutDecimal(line, r.ms);
    *end++ = ' ';
    end = PutDecimal(end, r.order);
    *end++ = ' ';
    end = PutDecimal(end, r.row);
    *end = 0;
    platform::ConsoleWriteLine(line);
  }
}

void Say(const char* message, const char* name) {
  platform::DosWriteString("MODPLAY: ");
  platform::DosWriteString(message);
  platform::ConsoleWriteLine(name);
}

[[noreturn]] void Fail(const char* message, const char* name, uint8_t code) {
  Say(message, name);
  platform::Halt(code);
}

// The module check before the player loads the file: what it refuses ends
// the program, sample data cut short is told and played.
void CheckModuleFile(const char* file, bool protracker) {
  platform::DosResult open = platform::DosOpen(file, platform::kDosReadOnly);
  if (open.error) return;  // the loader tells
  // Static, so over a kilobyte stays off the stack and bytes a short file does not fill are zero.
  static uint8_t header[kHeader31Bytes];
  platform::DosSeekResult end = platform::DosSeek(open.value, platform::kDosFromEnd, 0);
  platform::DosSeek(open.value, platform::kDosFromStart, 0);
  platform::DosResult read = platform::DosReadData(open.value, header, kHeader31Bytes);
  platform::DosClose(open.value);
  if (end.error || read.error) return;
  Verdict verdict =
      JudgeModule(header, end.position, protracker ? protracker::kAllSignatures : protracker::kShowSignatures);
  switch (verdict.kind) {
    case kVerdictPlays: break;
    case kVerdictEmpty: Fail("empty file: ", file, kExitNotAModule);
    case kVerdictNoModule: Fail("not a module this player plays: ", file, kExitNotAModule);
    case kVerdictHeaderCut: Fail("cut short in its header: ", file, kExitNotAModule);
    case kVerdictPatternsCut: Fail("cut short in its patterns: ", file, kExitNotAModule);
  }
  if (verdict.missingSampleBytes) Say("sample data cut short: ", file);
}

}  // namespace

void ModplayMain() {
  CommandLine line;
  if (!ReadCommandLine(line))
    Fail("usage: MODPLAY [/F] [/T] [/R] [/X] [/O:ORDER] [/P:ROUNDS] FILE.MOD [SECONDS]", "", kExitUsage);
  if (!line.force) CheckModuleFile(line.file, line.protracker);

  player::PlayerPowerOn();
  if (line.protracker) player::UseProTrackerProfile();
  // Set before PlayerInit, so that a Fail during loading also goes through StopPlayerAtExit.
  previousExit = platform::SetExitProc(StopPlayerAtExit);
  player::DetectCard();
  player::PlayerInit();
  uint8_t name[128];
  uint8_t length = 0;
  // The loader takes a length byte followed by the characters: A.MOD becomes 5 and then its five
  // letters. The limit of 126 keeps the last one inside the array.
  while (line.file[length] && length < 126) {
    name[1 + length] = uint8_t(line.file[length]);
    ++length;
  }
  name[0] = length;
  player::LoadModule(name, 0);
  if (!player::flags.moduleLoaded) {
    if (player::module.loadError == player::kLoadNoMemory) Fail("too little free memory for ", line.file, kExitNoMemory);
    Fail("cannot open ", line.file, kExitCannotOpen);
  }

  // An order entry past the song's list would play a moment of nothing as
  // if it were the song.
  if (line.startOrder > 0 && line.startOrder >= player::moduleHeader.songLength)
    Fail("/O: past the song's last order entry: ", line.file, kExitUsage);
  player::StartAtOrder(line.startOrder);
  player::PlayerStart();
  platform::TraceMark(kMarkStarted, player::module.channelCount, line.startOrder);
  // The watch chains to the timer vector it finds, so it goes in after PlayerStart.
  InstallSongWatch(line.stopAtMs, line.startOrder, line.rounds, line.markTicks);
  while (!SongOver()) {
    platform::WaitRetrace();  // idling as a DOS program does, on the VGA's retrace
    if (line.printRows) PrintRowStarts();
  }
  player::PlayerStop();
  // Row starts kept after the loop's last print are still waiting in the ring.
  if (line.printRows) PrintRowStarts();
}

}  // namespace modplay_program
