// The virtual PC's core: one emulated clock, the port bus, the scheduler that
// tells devices of the moments they asked for, the processor's interrupt flag,
// vector table and interrupt controller, real-mode memory, BIOS and DOS. The
// devices (the timer, the card, the VGA) are attached by whoever assembles
// the PC (machine/pc). It runs one program at a time on a stack of its own,
// for spans of emulated time: time passes only at the program's platform
// calls, and the program yields to the host where a span ends. Headless, one
// span lasts to the program's end; in real time the host hands out spans at
// the pace of its sound output.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/core/bios.h"
#include "machine/core/clock.h"
#include "machine/core/dos.h"
#include "machine/core/fiber.h"
#include "machine/core/mark_port.h"
#include "machine/core/memory.h"
#include "machine/core/pic.h"
#include "machine/core/port_bus.h"
#include "machine/core/timed_device.h"
#include "platform/far_memory.h"

namespace machine {

struct MachineConfig {
  // The program's environment, "NAME=value" strings in order.
  std::vector<std::string> environment;
  // Host directory that stands for the DOS current directory.
  std::string currentDirectory = ".";
  // Free conventional memory DOS hands out in blocks, capped by what lies
  // between the program and 0xA000 (about 550 KB).
  uint32_t dosFreeBytes = 600 * 1024;
  // Emulated cost of one port access (about an ISA bus cycle) and of one DOS call.
  Clocks portAccessCost = 1;
  Clocks dosCallCost = 12;
  // Headless runs stop once this much emulated time has passed (0: no limit).
  Clocks timeLimit = 0;
};

// The host environment as "NAME=value" strings, in order.
std::vector<std::string> HostEnvironment();

enum class StopReason { kExited, kQuit, kTimeLimit, kFault };

struct ProgramResult {
  int exitCode = 0;
  StopReason reason = StopReason::kExited;
  std::string fault;  // what went wrong inside the machine, for kFault
};

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The one way a program runs, on every host. Start puts the program on a
  // stack of its own without running it; RunUntil runs it until the emulated
  // clock has reached t (the program stops at its first platform call there,
  // a wait stops at t) or the program has ended, and tells whether it is
  // still running. Devices that produce output as time passes are brought up
  // to date before RunUntil returns. The entry is the program from its
  // first instruction (its own start-up included, platform::AsProgram);
  // returning from it ends the program with exit code 0, as the INT 20h a
  // .COM program returns to.
  void Start(std::function<void()> entry);
  bool RunUntil(Clocks t);
  bool RunFor(Clocks span) { return RunUntil(Now() + span); }
  bool Running() const { return fiber_ != nullptr; }
  // How the last program ended.
  const ProgramResult& Result() const { return result_; }

  // Runs a program to its end in one span: headless, as fast as the host
  // allows, and the same bit for bit on any host.
  ProgramResult Run(const std::function<void()>& entry);

  // Requests from outside (a window, a terminal): a Ctrl-C on the keyboard,
  // which DOS acts on at its next service by entering the Ctrl-C handler on
  // vector 23h; and a quit, which enters that handler at the program's next
  // foreground platform call (a wait cut short by a span's end returns early
  // for it). The headless time limit enters it the same way. What the
  // handler does is the program's; a program still running kStopGrace after
  // a quit or the time limit is stopped where it is, its stack dropped
  // without unwinding. Ended by either, the result says kQuit or kTimeLimit
  // (the time limit with exit code 124).
  void PressCtrlC() { ctrlCPending_ = true; }
  void RequestQuit() { quitRequested_ = true; }
  static constexpr Clocks kStopGrace = kPitHz;
  static constexpr int kTimeLimitExitCode = 124;

  // Devices.
  PortBus& Bus() { return bus_; }
  RealModeMemory& Memory() { return memory_; }
  Pic& InterruptController() { return pic_; }
  Bios& BiosServices() { return bios_; }
  Dos& DosServices() { return dos_; }
  const MachineConfig& Config() const { return config_; }
  void AddTimedDevice(TimedDevice* d, TimedDevice::Moment moment) {
    (moment == TimedDevice::Moment::kExact ? exactDevices_ : foregroundDevices_).push_back(d);
    NeedMoved();
  }
  // A device's next moment changed other than by its OnTime.
  void NeedMoved() {
    FindNextExact();
    UpdateQuickLimit();
  }
  void AddClockedDevice(ClockedDevice* d) { clockedDevices_.push_back(d); }
  void SetMarkListener(MarkListener l) { markPort_.SetListener(std::move(l)); }

  Clocks Now() const { return now_; }
  // Foreground platform calls made so far: a device can tell a tight poll
  // (nothing else in between) from separate reads.
  uint64_t ForegroundCalls() const { return foregroundCalls_; }
  bool InInterrupt() const { return depth_ > 0; }

  // Lets emulated time pass until t, taking interrupts as they fall due: a
  // device that makes a polling program wait, or a waiting foreground. Where
  // the span ends first, the program yields there and goes on waiting when
  // it is resumed.
  void WaitUntil(Clocks t);

  // Advances the clock to t, telling the devices whose exact moments fall on
  // the way at their time and taking the interrupts they raise there.
  void AdvanceTo(Clocks t);

  // A port write of the machine's own code (the BIOS's handlers): one bus
  // cycle, as a program's write is.
  void Out8(uint16_t port, uint8_t value) {
    Call call(*this, config_.portAccessCost);
    bus_.Out8(port, value, now_);
  }

  // --- used by the platform binding ---
  // Begins one platform call: lets the call's cost pass, takes due
  // interrupts and, in the foreground, yields if the span is used up.
  class Call {
   public:
    Call(Machine& m, Clocks cost) {
      if (!m.PassQuickly(cost)) m.PassWithChecks(cost);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
  };
  // What a Call does, in two parts. Most calls fall where nothing needs
  // attention (no interrupt due, the span and the time limit not reached,
  // no device's need, no quit asked for): PassQuickly lets their time pass and
  // tells so. For the others it does nothing, and PassWithChecks does it all.
  bool PassQuickly(Clocks cost) {
    const Clocks t = now_ + cost;
    if (t >= quickLimit_ || quitRequested_.load(std::memory_order_relaxed)) [[unlikely]]
      return false;
    now_ = t;
    foregroundCalls_ += foregroundStep_;
    return true;
  }
  void PassWithChecks(Clocks cost);
  void SetInterruptsEnabled(bool on);
  platform::FarPtr RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset);
  platform::FarPtr HandlerAddress(void (*handler)());
  // Enters code at a far address.
  void JumpTo(platform::FarPtr target) {
    const uint32_t linear = RealModeMemory::Linear(target.segment, target.offset);
    Code* code = jumpCache_[(linear >> 4) % kJumpCacheSize];
    if (!code || code->linear != linear) [[unlikely]]
      code = &CacheCode(target, linear);
    if (code->plain) return code->plain();
    return code->handler();
  }
  // DOS's terminate (function 4Ch): the program has ended with its exit code.
  [[noreturn]] void Terminate(uint8_t exitCode);
  // Leaves the program's stack for good, back to the host's RunUntil,
  // without unwinding it.
  [[noreturn]] void EndProgram(int exitCode, StopReason reason, std::string fault = {});
  [[noreturn]] void Fault(std::string what);
  void CheckBreakForDos();  // a Ctrl-C pending at a DOS service enters vector 23h

 private:
  void UpdateQuickLimit();
  void FindNextExact();
  // Takes the interrupts the controller has for the processor while the
  // current context lets it.
  void DeliverPending() {
    while (interruptsEnabled_[depth_] && pic_.HasDeliverable()) TakeInterrupt();
  }
  void TakeInterrupt();
  void EnterVector(uint8_t vector);
  void ForegroundChecks();
  void EnterBreakHandler(StopReason why);
  void RequestStop(StopReason why);
  void YieldToHost();
  void FinishProgram();

  MachineConfig config_;
  RealModeMemory memory_;
  PortBus bus_;
  Pic pic_;
  Bios bios_;
  Dos dos_;
  MarkPort markPort_;

  static constexpr Clocks kNoDeadline = ~Clocks(0);
  Clocks now_ = 0;
  uint64_t foregroundCalls_ = 0;
  // The processor's interrupt flag in each context: the foreground's at 0,
  // then one for each handler entered, the current one at depth_.
  static constexpr uint32_t kMaxContexts = 64;
  std::array<bool, kMaxContexts> interruptsEnabled_{true};
  uint32_t depth_ = 0;
  uint64_t foregroundStep_ = 1;  // what a call adds to foregroundCalls_: 1 in the foreground, 0 in a handler
  // The few places that hold code (a handful of handlers). A deque, so
  // that a handler that registers another keeps its place. A jump (every
  // timer interrupt makes two) finds its place through a small cache keyed
  // by the address's paragraph, handlers standing 0x10 apart, and calls a
  // plain function without std::function's indirection.
  struct Code {
    uint32_t linear;
    std::function<void()> handler;
    void (*plain)();  // the handler when it is a plain function, else null
  };
  Code& CacheCode(platform::FarPtr target, uint32_t linear);
  std::deque<Code> code_;
  static constexpr size_t kJumpCacheSize = 16;
  std::array<Code*, kJumpCacheSize> jumpCache_{};
  struct HandlerPlace {
    void (*handler)();
    platform::FarPtr address;
  };
  std::vector<HandlerPlace> handlerAddresses_;
  uint16_t nextHandlerOffset_ = 0x0100;
  std::vector<TimedDevice*> exactDevices_;
  std::vector<TimedDevice*> foregroundDevices_;
  // The exact device to tell next (of two at once, the one attached first)
  // and its moment, kept as the devices' moments move.
  TimedDevice* nextExactDevice_ = nullptr;
  Clocks nextExact_ = TimedDevice::kNever;
  std::vector<ClockedDevice*> clockedDevices_;
  bool running_ = false;
  // A quit or the time limit handed to the program: what ending then means,
  // and when the machine stops it if it has not ended.
  StopReason stopAsked_ = StopReason::kExited;
  Clocks stopDeadline_ = kNoDeadline;
  // What ending inside the Ctrl-C handler the machine entered means.
  StopReason inBreak_ = StopReason::kExited;

  // the running program
  std::function<void()> entry_;
  std::unique_ptr<Fiber> fiber_;
  bool onProgramStack_ = false;
  bool ended_ = false;
  Clocks deadline_ = kNoDeadline;  // where the current span ends
  // Before this, a call needs no check but the quit's: a device's next
  // moment, the span's end or the time limit, whichever comes first.
  Clocks quickLimit_ = 0;
  // The same without the exact devices' moments, which move at every one
  // of them (each timer interrupt): worked out again when the others may
  // have moved.
  Clocks otherLimit_ = 0;
  ProgramResult result_;
  // Requests may come from a signal handler's flag or another thread.
  std::atomic<bool> ctrlCPending_{false};
  std::atomic<bool> quitRequested_{false};
};

namespace detail {
extern Machine* currentMachine;
}

// The machine the platform calls of the running program reach.
inline Machine& CurrentMachine() {
  if (!detail::currentMachine) [[unlikely]]
    std::abort();
  return *detail::currentMachine;
}

}  // namespace machine
