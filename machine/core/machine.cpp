#include "machine/core/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace machine {

namespace detail {
Machine* currentMachine = nullptr;
}

namespace {

using detail::currentMachine;

constexpr size_t kMaxInterruptNesting = 32;

}  // namespace

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), bios_(*this), dos_(*this), runtime_(*this) {
  contexts_.push_back(Context{true});
  bus_.Claim(0x40, 0x43, &pit_);
  pit_.SetEdgeListener([this] { UpdateQuickLimit(); });
  bus_.Claim(0x20, 0x21, &pic_);
  platform::realModeMemory = memory_.data();
  currentMachine = this;
  UpdateQuickLimit();
  bios_.PowerOn();
  dos_.Boot();
  runtime_.Boot();
}

Machine::~Machine() {
  if (currentMachine == this) currentMachine = nullptr;
}

void Machine::Start(std::function<void()> entry) {
  if (fiber_) std::abort();  // one program at a time
  entry_ = std::move(entry);
  ended_ = false;
  ending_ = false;
  running_ = true;
  result_ = ProgramResult{};
  fiber_ = std::make_unique<Fiber>([this] {
    entry_();
    runtime_.Halt(0);
  });
}

bool Machine::RunUntil(Clocks t) {
  if (!fiber_) return false;
  currentMachine = this;
  platform::realModeMemory = memory_.data();
  deadline_ = t;
  UpdateQuickLimit();
  onProgramStack_ = true;
  fiber_->Resume();
  onProgramStack_ = false;
  if (ended_) {
    FinishProgram();
    return false;
  }
  for (ClockedDevice* d : clockedDevices_) d->RunUntil(Now());
  return true;
}

ProgramResult Machine::Run(const std::function<void()>& entry) {
  Start(entry);
  while (RunUntil(kNoDeadline)) {
  }
  return result_;
}

void Machine::YieldToHost() {
  if (!onProgramStack_) std::abort();  // only the program's own calls stop for the host
  onProgramStack_ = false;
  fiber_->Yield();
  onProgramStack_ = true;
}

// On the host's stack, once the program has yielded for the last time: its
// stack goes, with whatever frames were still on it.
void Machine::FinishProgram() {
  fiber_.reset();
  entry_ = nullptr;
  contexts_.resize(1);
  contexts_[0].interruptsEnabled = true;
  foregroundStep_ = 1;
  running_ = false;
  deadline_ = kNoDeadline;
  UpdateQuickLimit();
  dos_.FlushConsole();
}

void Machine::EndProgram(int exitCode, StopReason reason, std::string fault) {
  ending_ = true;
  dos_.FlushConsole();
  result_ = ProgramResult{exitCode, reason, std::move(fault)};
  ended_ = true;
  YieldToHost();
  std::abort();  // an ended program is never resumed
}

void Machine::StopProgram(int exitCode, StopReason reason) {
  bool already = ending_;
  ending_ = true;
  if (!already) runtime_.RunExitProcs();
  EndProgram(exitCode, reason);
}

// Strings are moved, never copied, on the way out: whatever is left on the
// program's stack is dropped with it and must own no memory.
void Machine::Fault(std::string what) {
  ending_ = true;
  EndProgram(255, StopReason::kFault, std::move(what));
}

void Machine::CheckBreakForDos() {
  if (ending_ || !ctrlCPending_.exchange(false)) return;
  StopProgram(255, StopReason::kQuit);
}

void Machine::ForegroundChecks() {
  if (ending_ || !running_) return;
  if (quitRequested_) StopProgram(255, StopReason::kQuit);
  if (config_.timeLimit != 0 && Now() >= config_.timeLimit) StopProgram(124, StopReason::kTimeLimit);
}

void Machine::UpdateQuickLimit() {
  Clocks limit = std::min(deadline_, pit_.NextEdge());
  if (config_.timeLimit != 0) limit = std::min(limit, config_.timeLimit);
  for (const TimedDevice* d : timedDevices_) limit = std::min(limit, d->NextNeed());
  quickLimit_ = limit;
}

void Machine::PassWithChecks(Clocks cost) {
  const Clocks t = now_ + cost;
  if (pit_.NextEdge() > t) {
    now_ = t;  // no interrupt falls due on the way
  } else {
    AdvanceTo(t);
  }
  if (contexts_.size() == 1) {
    ++foregroundCalls_;
    if (now_ >= deadline_) YieldToHost();
    ForegroundChecks();
    for (TimedDevice* d : timedDevices_)
      if (now_ >= d->NextNeed()) d->OnTime(now_);
    UpdateQuickLimit();
  }
}

// --- time and interrupts ---------------------------------------------------

void Machine::AdvanceTo(Clocks t) {
  for (;;) {
    Clocks edge = pit_.NextEdge();
    if (edge > t) break;
    if (edge > now_) now_ = edge;
    pit_.TakeEdge();
    UpdateQuickLimit();
    pic_.Raise(0);
    DeliverPending();
  }
  if (t > now_) now_ = t;
}

void Machine::WaitUntil(Clocks t) {
  for (;;) {
    AdvanceTo(std::min(t, deadline_));
    if (Now() >= t) return;
    YieldToHost();
    if (quitRequested_ && !ending_) return;
  }
}

void Machine::SetInterruptsEnabled(bool on) {
  contexts_.back().interruptsEnabled = on;
  if (on) DeliverPending();
}

void Machine::DeliverPending() {
  while (contexts_.back().interruptsEnabled && pic_.HasDeliverable()) TakeInterrupt();
}

void Machine::TakeInterrupt() {
  if (contexts_.size() > kMaxInterruptNesting) Fault("interrupts nested too deep: a handler outlasts its period");
  uint8_t vector = pic_.Acknowledge();
  platform::FarPtr target{memory_.Word(0, uint16_t(4 * vector)), memory_.Word(0, uint16_t(4 * vector + 2))};
  contexts_.push_back(Context{false});
  foregroundStep_ = 0;
  struct Pop {
    Machine& m;
    ~Pop() {
      m.contexts_.pop_back();
      m.foregroundStep_ = m.contexts_.size() == 1;
    }
  } pop{*this};
  JumpTo(target);
}

platform::FarPtr Machine::RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset) {
  const uint32_t linear = RealModeMemory::Linear(segment, offset);
  auto it = std::find_if(code_.begin(), code_.end(), [&](const Code& c) { return c.linear == linear; });
  if (it != code_.end()) {
    it->handler = std::move(handler);
  } else {
    code_.push_back(Code{linear, std::move(handler)});
  }
  return platform::FarPtr{offset, segment};
}

platform::FarPtr Machine::HandlerAddress(void (*handler)()) {
  for (const HandlerPlace& place : handlerAddresses_)
    if (place.handler == handler) return place.address;
  platform::FarPtr address = RegisterHandler(handler, dos_.CodeSegment(), nextHandlerOffset_);
  nextHandlerOffset_ = uint16_t(nextHandlerOffset_ + 0x10);
  handlerAddresses_.push_back(HandlerPlace{handler, address});
  return address;
}

void Machine::JumpTo(platform::FarPtr target) {
  const uint32_t linear = RealModeMemory::Linear(target.segment, target.offset);
  for (Code& c : code_)
    if (c.linear == linear) return c.handler();
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", target.segment, target.offset);
  Fault(std::string("jump to ") + where + ", where there is no code");
}

void Machine::Mark(uint16_t what, uint16_t a, uint16_t b) {
  if (markListener_) markListener_(Now(), what, a, b);
}

}  // namespace machine
