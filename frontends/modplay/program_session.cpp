/*
 * Starts modplay's program on the virtual machine and turns the marks it makes into song events.
 * The constructor writes the command tail, sets the listener and starts the program; while a span
 * runs, the listener only appends to marks_. TakeEvents, called between spans, reads those marks
 * in order and empties the list, while the millisecond count in ms_ carries on from call to call.
 */
#include "frontends/modplay/program_session.h"

#include "modplay_program/modplay_marks.h"
#include "modplay_program/modplay_program.h"
#include "platform/runtime.h"

namespace modplay {

namespace {

using namespace modplay_program;

// DOS's command tail: a length byte, at most 126 characters, a carriage return.
constexpr size_t kLongestTail = 126;

// As DOS leaves it at PSP:0080h: the length, the text, a carriage return.
void PutCommandTail(machine::Machine& m, const std::string& tail) {
  uint16_t psp = m.DosServices().Psp();
  // The length byte leaves out the closing carriage return.
  m.Memory().SetByte(psp, 0x80, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) m.Memory().SetByte(psp, uint16_t(0x81 + i), uint8_t(tail[i]));
  m.Memory().SetByte(psp, uint16_t(0x81 + tail.size()), 0x0D);
}

SongEvent Event(SongEvent::Kind kind, machine::Clocks at, uint32_t ms = 0, uint16_t position = 0) {
  SongEvent e{kind, at, 0, 0, 0, 0, 0, {}};
  e.ms = ms;
  // The order is in the high byte and the row in the low one: 0x0310 is order 3, row 16.
  e.order = uint8_t(position >> 8);
  e.row = uint8_t(position);
  return e;
}

}  // namespace

std::string TailName(const std::string& dosName) {
  if (dosName.find_first_of(" \t\"") == std::string::npos) return dosName;
  std::string quoted = "\"";
  for (char c : dosName) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

// Values at their defaults add no switch. Start order 2, 3 rounds, SONG.MOD and 90500 ms give "
// /O:2 /P:3 SONG.MOD 90.500", with the leading blank.
std::string CommandTail(const ProgramRequest& request) {
  std::string tail;
  if (request.force) tail += " /F";
  if (request.markTicks) tail += " /T";
  if (request.protracker) tail += " /X";
  if (request.startOrder) tail += " /O:" + std::to_string(request.startOrder);
  if (request.rounds != 1) tail += " /P:" + std::to_string(request.rounds);
  tail += " " + TailName(request.dosName);
  if (request.stopAtMs) {
    char seconds[24];
    std::snprintf(seconds, sizeof seconds, " %u.%03u", request.stopAtMs / 1000, request.stopAtMs % 1000);
    tail += seconds;
  }
  // A tail that is too long is dropped whole, since a cut one could name another file or lose its
  // time.
  return tail.size() <= kLongestTail ? tail : std::string();
}

ProgramSession::ProgramSession(machine::Machine& machine, const ProgramRequest& request) : machine_(machine) {
  PutCommandTail(machine, CommandTail(request));
  // The program's messages are the front end's to word.
  machine.DosServices().SetConsoleEcho(nullptr);
  machine.SetMarkListener([this](machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
    marks_.push_back({now, what, a, b});
  });
  machine.Start(platform::AsProgram(ModplayMain));
}

// The listener holds this session's address, so it must be gone before the session is. The machine
// has to outlive the session.
ProgramSession::~ProgramSession() { machine_.SetMarkListener(nullptr); }

uint32_t ProgramSession::Unwrapped(uint16_t lowMs) {
  // Marks carry only the low 16 bits of the count. The difference modulo 65536 is added: from
  // 65530, a mark of 4 adds 10 and gives 65540. This holds while marks are less than 65536 ms
  // apart and are read in order.
  ms_ += uint16_t(lowMs - uint16_t(ms_));
  return ms_;
}

std::vector<SongEvent> ProgramSession::TakeEvents() {
  std::vector<SongEvent> events;
  for (const Mark& mark : marks_) {
    if (mark.what == kMarkStarted) {
      events.push_back(Event(SongEvent::kStarted, mark.at));
    } else if (mark.what == kMarkRow) {
      events.push_back(Event(SongEvent::kRow, mark.at, Unwrapped(mark.a), mark.b));
    } else if (mark.what == kMarkTick) {
      events.push_back(Event(SongEvent::kTick, mark.at, Unwrapped(mark.a)));
    } else if (mark.what >= kMarkChannel && mark.what < kMarkChannel + 8 && !events.empty()) {
      // A channel mark belongs to the event before it, and a volume mark to the channel added
      // last; one with nothing before it is passed over.
      events.back().channels.push_back({mark.a, mark.b, 0, 0});
    } else if (mark.what >= kMarkVolume && mark.what < kMarkVolume + 8 && !events.empty() &&
               !events.back().channels.empty()) {
      events.back().channels.back().volume = mark.a;
      events.back().channels.back().pan = mark.b;
    } else if (mark.what == kMarkPace) {
      SongEvent e = Event(SongEvent::kPace, mark.at);
      e.speed = mark.a;
      // Two and a half times the mark's value, rounded down: 50 gives 125 and 51 gives 127.
      e.tempo = uint16_t(mark.b * 5 / 2);
      events.push_back(e);
    } else if (mark.what == kMarkEnded) {
      events.push_back(Event(SongEvent::kEnded, mark.at));
    }
  }
  marks_.clear();
  return events;
}

}  // namespace modplay
