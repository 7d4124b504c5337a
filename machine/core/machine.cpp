#include "machine/core/machine.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace machine {

namespace {

Machine* current = nullptr;

// Leaves the program's code, unwinding to Machine::Run.
struct ProgramEnded {
  int exitCode;
  StopReason reason;
  std::string fault;
};

constexpr size_t kMaxInterruptNesting = 32;
constexpr Clocks kRealTimeSlice = kPitHz / 1000;  // the emulation thread's step, 1 ms

}  // namespace

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

Machine& CurrentMachine() {
  if (!current) std::abort();
  return *current;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), bios_(*this), dos_(*this), runtime_(*this) {
  contexts_.push_back(Context{true});
  bus_.Claim(0x40, 0x43, &pit_);
  bus_.Claim(0x20, 0x21, &pic_);
  platform::realModeMemory = memory_.data();
  current = this;
  bios_.PowerOn();
  dos_.Boot();
  runtime_.Boot();
}

Machine::~Machine() {
  StopRealTime();
  if (current == this) current = nullptr;
}

ProgramResult Machine::Run(const std::function<void()>& entry) {
  current = this;
  platform::realModeMemory = memory_.data();
  foreground_ = std::this_thread::get_id();
  if (!realTime_) driver_ = foreground_;
  running_ = true;
  ending_ = false;
  ProgramResult result;
  try {
    entry();
    runtime_.Halt(0);
  } catch (const ProgramEnded& e) {
    result.exitCode = e.exitCode;
    result.reason = e.reason;
    result.fault = e.fault;
  }
  Lock();
  contexts_.resize(1);
  contexts_[0].interruptsEnabled = true;
  running_ = false;
  Unlock();
  dos_.FlushConsole();
  return result;
}

void Machine::EndProgram(int exitCode, StopReason reason, std::string fault) {
  ending_ = true;
  dos_.FlushConsole();
  throw ProgramEnded{exitCode, reason, std::move(fault)};
}

void Machine::StopProgram(int exitCode, StopReason reason) {
  bool already = ending_;
  ending_ = true;
  if (!already) runtime_.RunExitProcs();
  EndProgram(exitCode, reason);
}

void Machine::Fault(const std::string& what) {
  ending_ = true;
  dos_.FlushConsole();
  throw ProgramEnded{255, StopReason::kFault, what};
}

void Machine::RequestQuit() {
  quitRequested_ = true;
  advanced_.notify_all();
}

void Machine::CheckBreakForDos() {
  if (ending_ || !ctrlCPending_.exchange(false)) return;
  StopProgram(255, StopReason::kQuit);
}

void Machine::ForegroundChecks() {
  if (ending_ || !running_) return;
  if (quitRequested_) StopProgram(255, StopReason::kQuit);
  if (!realTime_ && config_.timeLimit != 0 && Now() >= config_.timeLimit) StopProgram(124, StopReason::kTimeLimit);
}

// --- locking: only real time has a second thread -------------------------

void Machine::Lock() {
  if (realTime_) mutex_.lock();
}

void Machine::Unlock() {
  if (realTime_) mutex_.unlock();
}

Machine::Call::Call(Machine& m, Clocks cost) : m_(m) {
  m.Lock();
  try {
    const std::thread::id self = std::this_thread::get_id();
    if (self == m.driver_) {
      const Clocks t = m.Now() + cost;
      if (m.pit_.NextEdge() > t) {
        m.now_.store(t, std::memory_order_release);  // no interrupt falls due on the way
      } else {
        m.AdvanceTo(t);
      }
    }
    if (self == m.foreground_ && m.contexts_.size() == 1) {
      ++m.foregroundCalls_;
      m.ForegroundChecks();
      Clocks now = m.Now();
      for (ForegroundObserver* o : m.foregroundObservers_) o->OnForegroundCall(now);
    }
  } catch (...) {
    m.Unlock();
    throw;
  }
}

Machine::Call::~Call() { m_.Unlock(); }

// --- time and interrupts ---------------------------------------------------

void Machine::AdvanceTo(Clocks t) {
  for (;;) {
    Clocks edge = pit_.NextEdge();
    if (edge > t) break;
    if (edge > Now()) now_.store(edge, std::memory_order_release);
    pit_.TakeEdge();
    pic_.Raise(0);
    DeliverPending();
  }
  if (t > Now()) now_.store(t, std::memory_order_release);
}

void Machine::WaitUntil(Clocks t) {
  if (OnDriverThread()) {
    AdvanceTo(t);
    return;
  }
  // Real time, on the program's thread: sleep while the emulation thread
  // brings the clock there. The caller holds the machine's lock once.
  waitingFor_ = t;
  advanced_.wait(mutex_, [&] { return Now() >= t || quitRequested_ || stopEmulation_; });
  waitingFor_ = kNobodyWaiting;
}

void Machine::SetInterruptsEnabled(bool on) {
  contexts_.back().interruptsEnabled = on;
  if (on) DeliverPending();
}

void Machine::DeliverPending() {
  if (!OnDriverThread()) return;  // real time: the emulation thread takes them
  while (contexts_.back().interruptsEnabled && pic_.HasDeliverable()) TakeInterrupt();
}

void Machine::TakeInterrupt() {
  if (contexts_.size() > kMaxInterruptNesting) Fault("interrupts nested too deep: a handler outlasts its period");
  uint8_t vector = pic_.Acknowledge();
  platform::FarPtr target{memory_.Word(0, uint16_t(4 * vector)), memory_.Word(0, uint16_t(4 * vector + 2))};
  contexts_.push_back(Context{false});
  struct Pop {
    std::vector<Context>& c;
    ~Pop() { c.pop_back(); }
  } pop{contexts_};
  JumpTo(target);
}

platform::FarPtr Machine::RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset) {
  code_[RealModeMemory::Linear(segment, offset)] = std::move(handler);
  return platform::FarPtr{offset, segment};
}

platform::FarPtr Machine::HandlerAddress(void (*handler)()) {
  auto it = handlerAddresses_.find(handler);
  if (it != handlerAddresses_.end()) return it->second;
  platform::FarPtr address = RegisterHandler(handler, dos_.CodeSegment(), nextHandlerOffset_);
  nextHandlerOffset_ = uint16_t(nextHandlerOffset_ + 0x10);
  handlerAddresses_[handler] = address;
  return address;
}

void Machine::JumpTo(platform::FarPtr target) {
  auto it = code_.find(RealModeMemory::Linear(target.segment, target.offset));
  if (it == code_.end()) {
    char where[16];
    std::snprintf(where, sizeof where, "%04X:%04X", target.segment, target.offset);
    Fault(std::string("jump to ") + where + ", where there is no code");
  }
  it->second();
}

void Machine::Mark(uint16_t what, uint16_t a, uint16_t b) {
  if (markListener_) markListener_(Now(), what, a, b);
}

// --- real time ---------------------------------------------------------------

void Machine::StartRealTime(Pacer pacer) {
  if (realTime_) return;
  realTime_ = true;
  stopEmulation_ = false;
  emulation_ = std::thread([this, pacer] { EmulationThread(pacer); });
}

void Machine::StopRealTime() {
  if (!realTime_) return;
  stopEmulation_ = true;
  advanced_.notify_all();
  if (emulation_.joinable()) emulation_.join();
  realTime_ = false;
  driver_ = std::this_thread::get_id();
}

void Machine::EmulationThread(Pacer pacer) {
  using HostClock = std::chrono::steady_clock;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    driver_ = std::this_thread::get_id();
  }
  auto hostStart = HostClock::now();
  Clocks emulatedStart = Now();
  while (!stopEmulation_) {
    Clocks target;
    if (pacer) {
      target = pacer(Now());
    } else {
      auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - hostStart).count();
      target = emulatedStart + Clocks(elapsed) * kPitHz / 1000000000ull;
    }
    while (Now() < target && !stopEmulation_) {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      try {
        AdvanceTo(std::min(target, Now() + kRealTimeSlice));
        DeliverPending();
        for (ClockedDevice* d : clockedDevices_) d->RunUntil(Now());
      } catch (const ProgramEnded&) {
        // A fault inside a handler on this thread: the program can no longer
        // run; let it find out at its next call.
        quitRequested_ = true;
      }
      if (Now() >= waitingFor_ || quitRequested_) advanced_.notify_all();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace machine
