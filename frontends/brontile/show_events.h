// The show's progress as the program reports it: one line per finished
// step of the timeline in events.tsv, and a progress bar.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "frontends/common/progress.h"
#include "frontends/common/text_output.h"
#include "machine/core/clock.h"

class ShowEvents {
 public:
  // eventsPath may be empty: no file. Returns an error message, empty on success.
  std::string Open(const std::string& eventsPath);
  // "cannot write PATH: reason" once a write has failed, else empty.
  std::string Failure() const { return file_.Failure(); }
  std::string Close() { return file_.Close(); }

  // A mark left by the program; returns true when it was a show step.
  bool OnMark(machine::Clocks now, uint16_t what, uint16_t a, uint16_t b);
  int LastStep() const { return lastStep_; }
  std::string Describe(int step) const;
  void Progress(machine::Clocks now);
  void FinishProgress() { progress_.Finish(); }

 private:
  frontend::TextOutput file_;
  int lastStep_ = 0;
  frontend::ProgressBar progress_{"brontile"};
};
