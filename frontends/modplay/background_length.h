// The song's length for a live run, measured while the song already plays:
// the pass runs in a child process, since the player's state belongs to the
// one program a process runs, so that the song sounds at once and its
// length is known as soon as the pass is over (a few milliseconds for most
// songs, more than a second for the longest runs).
#pragma once
#include <sys/types.h>

#include <optional>

#include "frontends/modplay/song_length.h"

namespace modplay {

class BackgroundLength {
 public:
  BackgroundLength(const machine::MachineConfig& config, const ProgramRequest& request);
  // Ends the pass if it is still running.
  ~BackgroundLength();
  BackgroundLength(const BackgroundLength&) = delete;
  BackgroundLength& operator=(const BackgroundLength&) = delete;

  // The pass's findings once they have come; never waits. None also when
  // the child could not be started or ended without a word.
  const std::optional<SongTimes>& Poll();
  // Whether Poll can still bring them.
  bool Pending() const { return from_ >= 0; }

 private:
  void Stop();

  pid_t child_ = -1;
  int from_ = -1;  // the pipe the child writes its findings to
  std::string received_;
  std::optional<SongTimes> times_;
};

}  // namespace modplay
