#include "frontends/modplay/song_length.h"

namespace modplay {

ProgramRequest SongLengthPass::Silent(ProgramRequest request) {
  request.markTicks = false;
  return request;
}

SongLengthPass::SongLengthPass(const machine::MachineConfig& config, const ProgramRequest& request)
    : machine_(config), vga_(machine_), session_(machine_, Silent(request)) {}

bool SongLengthPass::Run(machine::Clocks clocks) {
  if (over_) return false;
  over_ = !machine_.RunFor(clocks);
  for (const SongEvent& e : session_.TakeEvents()) {
    if (e.kind == SongEvent::kStarted) started_ = e.at;
    if (e.kind == SongEvent::kEnded) ended_ = e.at;
  }
  return !over_;
}

std::optional<machine::Clocks> SongLengthPass::Length() const {
  if (!over_ || !started_ || !ended_) return std::nullopt;
  return *ended_ - *started_;
}

std::optional<machine::Clocks> SongLength(const machine::MachineConfig& config, const ProgramRequest& request,
                                          machine::ProgramResult* result) {
  SongLengthPass pass(config, request);
  while (pass.Run(machine::kPitHz)) {
  }
  if (result) *result = pass.Result();
  return pass.Length();
}

}  // namespace modplay
