// The virtual PC: one emulated clock, the port bus with the timer, the
// interrupt controller and whatever devices are attached, the processor's
// interrupt flag and vector table, real-mode memory, BIOS and DOS. It runs
// one program at a time on a stack of its own, for spans of emulated time:
// time passes only at the program's platform calls, and the program yields
// to the host where a span ends. Headless, one span lasts to the program's
// end; in real time the host hands out spans at the pace of its sound output.
#pragma once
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
#include "machine/core/memory.h"
#include "machine/core/pic.h"
#include "machine/core/pit.h"
#include "machine/core/port_bus.h"
#include "machine/core/runtime.h"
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

// A device that needs the program's attention at moments of its own, as the
// timer needs it at its edges: the VGA at each retrace, to take the frame
// from memory the program writes freely. It is told at the program's first
// foreground platform call at or after NextNeed(), on the program's own
// stack, before the call acts; a device whose need moves earlier than it
// said tells the machine (Machine::NeedMoved).
class TimedDevice {
 public:
  static constexpr Clocks kNever = ~Clocks(0);
  virtual ~TimedDevice() = default;
  virtual Clocks NextNeed() const = 0;
  virtual void OnTime(Clocks now) = 0;
};

// A device that produces output as time passes (the card's sound): brought up
// to date whenever a span of the program's run ends.
class ClockedDevice {
 public:
  virtual ~ClockedDevice() = default;
  virtual void RunUntil(Clocks now) = 0;
};

// Receives the program's marks (platform::TraceMark).
using MarkListener = std::function<void(Clocks now, uint16_t what, uint16_t a, uint16_t b)>;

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
  // to date before RunUntil returns.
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
  // which DOS acts on at its next service, and a quit, which ends the
  // program at its next platform call as a Ctrl-C would (a wait cut short
  // by a span's end returns early for it).
  void PressCtrlC() { ctrlCPending_ = true; }
  void RequestQuit() { quitRequested_ = true; }

  // Devices.
  PortBus& Bus() { return bus_; }
  RealModeMemory& Memory() { return memory_; }
  Pit& Timer() { return pit_; }
  Pic& InterruptController() { return pic_; }
  Bios& BiosServices() { return bios_; }
  Dos& DosServices() { return dos_; }
  Runtime& RuntimeServices() { return runtime_; }
  const MachineConfig& Config() const { return config_; }
  void AddTimedDevice(TimedDevice* d) {
    timedDevices_.push_back(d);
    UpdateQuickLimit();
  }
  void NeedMoved() { UpdateQuickLimit(); }
  void AddClockedDevice(ClockedDevice* d) { clockedDevices_.push_back(d); }
  void SetMarkListener(MarkListener l) { markListener_ = std::move(l); }

  Clocks Now() const { return now_; }
  // Foreground platform calls made so far: a device can tell a tight poll
  // (nothing else in between) from separate reads.
  uint64_t ForegroundCalls() const { return foregroundCalls_; }
  bool InInterrupt() const { return contexts_.size() > 1; }

  // Lets emulated time pass until t, taking interrupts as they fall due: a
  // device that makes a polling program wait, or a waiting foreground. Where
  // the span ends first, the program yields there and goes on waiting when
  // it is resumed.
  void WaitUntil(Clocks t);

  // Advances the clock to t, taking the interrupts due on the way at their
  // time.
  void AdvanceTo(Clocks t);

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
  bool InterruptsEnabled() const { return contexts_.back().interruptsEnabled; }
  void SetInterruptsEnabled(bool on);
  platform::FarPtr RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset);
  platform::FarPtr HandlerAddress(void (*handler)());
  void JumpTo(platform::FarPtr target);  // enter code at a far address
  void Mark(uint16_t what, uint16_t a, uint16_t b);
  // Ending a program: from here on no quit or time limit interrupts the
  // exit procedures; EndProgram then leaves the program's stack for good,
  // back to the host's RunUntil, without unwinding it.
  void BeginEnding() { ending_ = true; }
  [[noreturn]] void EndProgram(int exitCode, StopReason reason, std::string fault = {});
  // Ends the program as a Ctrl-C does: exit procedures, then the exit code.
  [[noreturn]] void StopProgram(int exitCode, StopReason reason);
  [[noreturn]] void Fault(std::string what);
  void CheckBreakForDos();  // a Ctrl-C pending at a DOS service ends the program

 private:
  struct Context {
    bool interruptsEnabled;
  };
  friend class Runtime;

  void UpdateQuickLimit();
  void DeliverPending();
  void TakeInterrupt();
  void ForegroundChecks();
  void YieldToHost();
  void FinishProgram();

  MachineConfig config_;
  RealModeMemory memory_;
  PortBus bus_;
  Pit pit_;
  Pic pic_;
  Bios bios_;
  Dos dos_;
  Runtime runtime_;

  static constexpr Clocks kNoDeadline = ~Clocks(0);
  Clocks now_ = 0;
  uint64_t foregroundCalls_ = 0;
  std::vector<Context> contexts_;
  uint64_t foregroundStep_ = 1;  // what a call adds to foregroundCalls_: 1 in the foreground, 0 in a handler
  // The few places that hold code (a handful of handlers): a short search.
  // A deque, so that a handler that registers another keeps its place.
  struct Code {
    uint32_t linear;
    std::function<void()> handler;
  };
  std::deque<Code> code_;
  struct HandlerPlace {
    void (*handler)();
    platform::FarPtr address;
  };
  std::vector<HandlerPlace> handlerAddresses_;
  uint16_t nextHandlerOffset_ = 0x0100;
  std::vector<TimedDevice*> timedDevices_;
  std::vector<ClockedDevice*> clockedDevices_;
  MarkListener markListener_;
  bool running_ = false;
  bool ending_ = false;

  // the running program
  std::function<void()> entry_;
  std::unique_ptr<Fiber> fiber_;
  bool onProgramStack_ = false;
  bool ended_ = false;
  Clocks deadline_ = kNoDeadline;  // where the current span ends
  // Before this, a call needs no check but the quit's: the timer's next
  // edge, a device's next need, the span's end or the time limit,
  // whichever comes first.
  Clocks quickLimit_ = 0;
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
