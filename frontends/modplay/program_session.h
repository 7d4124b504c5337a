// modplay's program on a virtual PC, seen from the host only through its
// marks: the session hands the program its command tail as DOS would, keeps
// the marks the machine reports while a span runs, and reads them between
// spans into what the song did.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/core/machine.h"

namespace modplay {

struct ProgramRequest {
  std::string dosName;     // the module's name in the machine's current directory
  uint32_t stopAtMs = 0;   // 0: until the order list has played once (at most ten minutes)
  bool markTicks = false;  // have the program mark every song tick
  bool force = false;      // play what the module check refuses
  uint8_t startOrder = 0;  // the order entry the song starts at; it ends at the list's end
  uint8_t rounds = 1;      // times the order list plays; 0 without end
  bool protracker = false; // ProTracker 2.3's way of playing (/X)
};

// The longest file name the program's command tail leaves room for beside
// every switch and a time, a " in the name counted twice (see CommandTail).
constexpr size_t kLongestDosName = 90;

// The command tail the program reads, as DOS would hand it over: the
// switches, the file's name (in double quotes, each " in it doubled, when it
// holds a blank or a quote) and the time; empty when it is longer than the
// 126 characters DOS holds.
std::string CommandTail(const ProgramRequest& request);
// The name as the tail carries it.
std::string TailName(const std::string& dosName);

// What the marks of one span told, in the order the program made them.
struct SongEvent {
  enum Kind { kStarted, kRow, kTick, kEnded, kPace } kind;
  machine::Clocks at;  // emulated time of the mark
  uint32_t ms = 0;     // the player's millisecond count (kRow, kTick)
  uint8_t order = 0, row = 0;  // kRow: as GetOrder and GetRow read them
  uint16_t speed = 0, tempo = 0;  // kPace
  struct Channel {
    uint16_t period, freqControl, volume;
    uint16_t pan;  // the card's pan of its voice, 0 left to 15 right
    bool operator==(const Channel&) const = default;
  };
  std::vector<Channel> channels;  // kTick
};

class ProgramSession {
 public:
  // Puts modplay's program on the machine, ready to run in spans.
  ProgramSession(machine::Machine& machine, const ProgramRequest& request);
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // The song's events since the last call; call it between spans.
  std::vector<SongEvent> TakeEvents();

 private:
  struct Mark {
    machine::Clocks at;
    uint16_t what, a, b;
  };
  uint32_t Unwrapped(uint16_t lowMs);

  machine::Machine& machine_;
  std::vector<Mark> marks_;  // filled by the listener, which only stores
  uint32_t ms_ = 0;
};

}  // namespace modplay
