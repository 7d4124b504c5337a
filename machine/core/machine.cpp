#include "machine/core/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/mark_port.h"

extern char** environ;

namespace platform {
// Where the program's far pointers reach on the host
// (platform/host/far_access.h): the memory of the machine that runs it.
uint8_t* realModeMemory = nullptr;
}  // namespace platform

namespace machine {

namespace detail {
Machine* currentMachine = nullptr;
}

namespace {

using detail::currentMachine;

// The foreground context counts in contexts_.size(), so 32 handlers can be active at once and the
// 33rd interrupt faults.
constexpr size_t kMaxInterruptNesting = 32;

}  // namespace

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), bios_(*this), dos_(*this) {
  bus_.Claim(platform::pc::kPicCommandPort, platform::pc::kPicDataPort, &pic_);
  bus_.Claim(platform::kMarkBeginPort, platform::kMarkValuePort + 1, &markPort_);
  platform::realModeMemory = memory_.data();
  currentMachine = this;
  UpdateQuickLimit();
  bios_.PowerOn();
  dos_.Boot();
}

Machine::~Machine() {
  if (currentMachine == this) currentMachine = nullptr;
}

void Machine::Start(std::function<void()> entry) {
  if (fiber_) std::abort();  // one program at a time
  entry_ = std::move(entry);
  ended_ = false;
  running_ = true;
  stopAsked_ = StopReason::kExited;
  stopDeadline_ = kNoDeadline;
  inBreak_ = StopReason::kExited;
  result_ = ProgramResult{};
  fiber_ = std::make_unique<Fiber>([this] {
    entry_();
    Terminate(0);  // returned from its entry: as the INT 20h a .COM program returns to
  });
}

bool Machine::RunUntil(Clocks t) {
  if (!fiber_) return false;
  // Set again for each span, because another machine may have been constructed or run since the
  // last one.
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

// What follows the Yield runs only when the host resumes the fiber, which may be much later; after
// EndProgram it does not run at all.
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
  depth_ = 0;
  interruptsEnabled_[0] = true;
  foregroundStep_ = 1;
  running_ = false;
  stopAsked_ = StopReason::kExited;
  stopDeadline_ = kNoDeadline;
  inBreak_ = StopReason::kExited;
  deadline_ = kNoDeadline;
  UpdateQuickLimit();
  dos_.FlushConsole();
}

void Machine::EndProgram(int exitCode, StopReason reason, std::string fault) {
  dos_.FlushConsole();
  result_ = ProgramResult{exitCode, reason, std::move(fault)};
  ended_ = true;
  YieldToHost();
  std::abort();  // an ended program is never resumed
}

// A program that ends inside a Ctrl-C handler the machine entered has ended
// for the reason it was entered.
void Machine::Terminate(uint8_t exitCode) {
  if (inBreak_ == StopReason::kTimeLimit) EndProgram(kTimeLimitExitCode, inBreak_);
  EndProgram(exitCode, inBreak_);
}

// Strings are moved, never copied, on the way out: whatever is left on the
// program's stack is dropped with it and must own no memory.
void Machine::Fault(std::string what) {
  EndProgram(255, StopReason::kFault, std::move(what));
}

void Machine::CheckBreakForDos() {
  if (ctrlCPending_.exchange(false)) EnterBreakHandler(StopReason::kQuit);
}

void Machine::ForegroundChecks() {
  if (!running_ || stopAsked_ != StopReason::kExited) return;
  if (quitRequested_) {
    RequestStop(StopReason::kQuit);
  } else if (config_.timeLimit != 0 && Now() >= config_.timeLimit) {
    RequestStop(StopReason::kTimeLimit);
  }
}

void Machine::RequestStop(StopReason why) {
  stopAsked_ = why;
  stopDeadline_ = now_ + kStopGrace;
  EnterBreakHandler(why);
}

void Machine::EnterBreakHandler(StopReason why) {
  const StopReason outer = inBreak_;
  inBreak_ = why;
  EnterVector(Dos::kBreakVector);
  inBreak_ = outer;  // the handler returned: the program goes on
}

void Machine::FindNextExact() {
  nextExactDevice_ = nullptr;
  nextExact_ = TimedDevice::kNever;
  for (TimedDevice* d : exactDevices_) {
    const Clocks need = d->NextNeed();
    if (!nextExactDevice_ || need < nextExact_) {
      nextExactDevice_ = d;
      nextExact_ = need;
    }
  }
}

void Machine::UpdateQuickLimit() {
  Clocks limit = deadline_;
  if (config_.timeLimit != 0) limit = std::min(limit, config_.timeLimit);
  for (const TimedDevice* d : foregroundDevices_) limit = std::min(limit, d->NextNeed());
  otherLimit_ = limit;
  quickLimit_ = std::min(limit, nextExact_);
}

void Machine::PassWithChecks(Clocks cost) {
  const Clocks t = now_ + cost;
  if (nextExact_ > t) {
    now_ = t;  // no device's moment falls on the way
  } else {
    AdvanceTo(t);
  }
  if (now_ >= stopDeadline_) [[unlikely]]
    EndProgram(stopAsked_ == StopReason::kTimeLimit ? kTimeLimitExitCode : Dos::kBreakExitCode, stopAsked_);
  if (depth_ == 0) {
    ++foregroundCalls_;
    if (now_ >= deadline_) YieldToHost();
    ForegroundChecks();
    for (TimedDevice* d : foregroundDevices_)
      if (now_ >= d->NextNeed()) d->OnTime(now_);
    UpdateQuickLimit();
  }
}

// --- time and interrupts ---------------------------------------------------

// The earliest moment first; of two at once, the device attached first. A
// device's interrupt is taken at its moment, before the clock moves on.
// (kNever is no moment, even for a wait without end.)
void Machine::AdvanceTo(Clocks t) {
  while (nextExact_ <= t && nextExact_ != TimedDevice::kNever) {
    if (nextExact_ > now_) now_ = nextExact_;
    nextExactDevice_->OnTime(now_);
    FindNextExact();
    quickLimit_ = std::min(otherLimit_, nextExact_);
    DeliverPending();
  }
  if (t > now_) now_ = t;
}

void Machine::WaitUntil(Clocks t) {
  for (;;) {
    // A stop's grace ends a wait too: the call after it stops the program.
    AdvanceTo(std::min({t, deadline_, stopDeadline_}));
    if (Now() >= t || Now() >= stopDeadline_) return;
    YieldToHost();
    if (quitRequested_ && stopAsked_ == StopReason::kExited) return;
  }
}

void Machine::SetInterruptsEnabled(bool on) {
  interruptsEnabled_[depth_] = on;
  if (on) DeliverPending();
}

void Machine::TakeInterrupt() {
  if (depth_ >= kMaxInterruptNesting) Fault("interrupts nested too deep: a handler outlasts its period");
  EnterVector(pic_.Acknowledge());
}

// As the CPU enters an interrupt: interrupts off until the handler returns.
void Machine::EnterVector(uint8_t vector) {
  if (depth_ + 1 == kMaxContexts) [[unlikely]]
    Fault("handlers nested too deep");
  const uint32_t entry = memory_.Dword(0, uint16_t(4 * vector));
  interruptsEnabled_[++depth_] = false;
  foregroundStep_ = 0;
  struct Leave {
    Machine& m;
    ~Leave() { m.foregroundStep_ = --m.depth_ == 0; }
  } leave{*this};
  JumpTo(platform::FarPtr{uint16_t(entry), uint16_t(entry >> 16)});
}

platform::FarPtr Machine::RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset) {
  const uint32_t linear = RealModeMemory::Linear(segment, offset);
  void (*const* plain)() = handler.target<void (*)()>();
  auto it = std::find_if(code_.begin(), code_.end(), [&](const Code& c) { return c.linear == linear; });
  if (it != code_.end()) {
    it->handler = std::move(handler);
    it->plain = plain ? *plain : nullptr;
  } else {
    code_.push_back(Code{linear, std::move(handler), plain ? *plain : nullptr});
  }
  return platform::FarPtr{offset, segment};
}

// The same function gets the same address each time. New ones are placed 16 bytes apart from
// offset 0x0100; the address is only a key for JumpTo, and no code bytes are written there.
platform::FarPtr Machine::HandlerAddress(void (*handler)()) {
  for (const HandlerPlace& place : handlerAddresses_)
    if (place.handler == handler) return place.address;
  platform::FarPtr address = RegisterHandler(handler, dos_.CodeSegment(), nextHandlerOffset_);
  nextHandlerOffset_ = uint16_t(nextHandlerOffset_ + 0x10);
  handlerAddresses_.push_back(HandlerPlace{handler, address});
  return address;
}

// The deque keeps every place where it is, so a cached one stays valid.
Machine::Code& Machine::CacheCode(platform::FarPtr target, uint32_t linear) {
  for (Code& c : code_) {
    if (c.linear == linear) {
      jumpCache_[(linear >> 4) % kJumpCacheSize] = &c;
      return c;
    }
  }
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", target.segment, target.offset);
  Fault(std::string("jump to ") + where + ", where there is no code");
}

}  // namespace machine
