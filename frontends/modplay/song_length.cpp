/*
 * Runs the program on a virtual PC without mixing and reads the song's timing from the session's
 * marks. Run advances the machine and drains the events into the start, the end and the table of
 * order starts; Length subtracts the two moments, and only once Run has returned false. SongLength
 * drives that loop to the end or until told to stop.
 */
#include "frontends/modplay/song_length.h"

namespace modplay {

bool Endless(const ProgramRequest& request) { return request.rounds == 0 && request.stopAtMs == 0; }

ProgramRequest MeasuredRequest(ProgramRequest request) {
  if (Endless(request)) request.rounds = 1;
  return request;
}

ProgramRequest SongLengthPass::Silent(ProgramRequest request) {
  // Nothing in this pass reads tick events, so the session is not asked for them.
  request.markTicks = false;
  return request;
}

SongLengthPass::SongLengthPass(const machine::MachineConfig& config, const ProgramRequest& request)
    : machine_(config), vga_(machine_), session_(machine_, Silent(request)) {
  orderStarts_.fill(kNotReached);
}

bool SongLengthPass::Run(machine::Clocks clocks) {
  if (over_) return false;
  over_ = !machine_.RunFor(clocks);
  // Events are drained even when the machine has just ended, as the end mark can lie in this last
  // stretch.
  for (const SongEvent& e : session_.TakeEvents()) {
    if (e.kind == SongEvent::kStarted) started_ = e.at;
    if (e.kind == SongEvent::kEnded) ended_ = e.at;
    // Row 63 is also where a pattern break or a position jump shows, with a
    // jump's order less one: no entry's start is read from it.
    if (e.kind == SongEvent::kRow && e.order < 128 && e.row < 63 && orderStarts_[e.order] == kNotReached)
      orderStarts_[e.order] = e.ms;
  }
  return !over_;
}

std::optional<machine::Clocks> SongLengthPass::Length() const {
  if (!over_ || !started_ || !ended_) return std::nullopt;
  return *ended_ - *started_;
}

SongTimes SongLength(const machine::MachineConfig& config, const ProgramRequest& request,
                     const std::function<bool()>& stop) {
  SongLengthPass pass(config, MeasuredRequest(request));
  SongTimes times;
  while (pass.Run(machine::kPitHz)) {
    if (stop()) {
      times.stopped = true;
      break;
    }
  }
  // After a stop the length is empty, but the order starts reached so far are still handed on.
  times.length = pass.Length();
  times.orderStarts = pass.OrderStarts();
  times.result = pass.Result();
  return times;
}

}  // namespace modplay
