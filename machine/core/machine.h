// The virtual PC: one emulated clock, the port bus with the timer, the
// interrupt controller and whatever devices are attached, the processor's
// interrupt flag and vector table, real-mode memory, BIOS and DOS. It runs
// one program at a time, headless (time passes at the program's platform
// calls) or in real time (an emulation thread follows the host clock).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/core/bios.h"
#include "machine/core/clock.h"
#include "machine/core/dos.h"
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

// Told of every foreground platform call, on the program's own thread, before
// the call acts: where a device may look at memory the program writes freely
// (the VGA takes its frames here).
class ForegroundObserver {
 public:
  virtual ~ForegroundObserver() = default;
  virtual void OnForegroundCall(Clocks now) = 0;
};

// A device that produces output as time passes (the card's sound): in real
// time the emulation thread brings it up to date after every step.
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

  // Runs a program to its end on the calling thread. Headless unless
  // StartRealTime() was called first.
  ProgramResult Run(const std::function<void()>& entry);

  // Real time: an emulation thread advances the clock, by the host clock
  // or, when a pacer is given, by whatever the pacer allows (the sound device's
  // consumption). The pacer is called on the emulation thread with the
  // current time and returns the time to advance to.
  using Pacer = std::function<Clocks(Clocks now)>;
  void StartRealTime(Pacer pacer = nullptr);
  void StopRealTime();
  bool RealTime() const { return realTime_; }

  // Requests from outside (a window, a terminal): a Ctrl-C on the keyboard,
  // which DOS acts on at its next service, and a quit, which ends the
  // program at its next platform call as a Ctrl-C would.
  void PressCtrlC() { ctrlCPending_ = true; }
  void RequestQuit();

  // Devices and observers.
  PortBus& Bus() { return bus_; }
  RealModeMemory& Memory() { return memory_; }
  Pit& Timer() { return pit_; }
  Pic& InterruptController() { return pic_; }
  Bios& BiosServices() { return bios_; }
  Dos& DosServices() { return dos_; }
  Runtime& RuntimeServices() { return runtime_; }
  const MachineConfig& Config() const { return config_; }
  void AddForegroundObserver(ForegroundObserver* o) { foregroundObservers_.push_back(o); }
  void AddClockedDevice(ClockedDevice* d) { clockedDevices_.push_back(d); }
  void SetMarkListener(MarkListener l) { markListener_ = std::move(l); }

  Clocks Now() const { return now_.load(std::memory_order_acquire); }
  // Foreground platform calls made so far: a device can tell a tight poll
  // (nothing else in between) from separate reads.
  uint64_t ForegroundCalls() const { return foregroundCalls_; }
  bool InInterrupt() const { return contexts_.size() > 1; }

  // Lets emulated time pass until t, taking interrupts as they fall due: a
  // device that makes a polling program wait (headless), or the sleep of a
  // waiting foreground (real time).
  void WaitUntil(Clocks t);

  // Advances the clock to t; headless: called from platform calls; real
  // time: by the emulation thread. Interrupts due on the way are taken at
  // their time.
  void AdvanceTo(Clocks t);

  // --- used by the platform binding ---
  // Brackets one platform call: locks the machine in real time, lets the
  // call's cost pass and takes due interrupts.
  class Call {
   public:
    Call(Machine& m, Clocks cost);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Machine& m_;
  };
  bool InterruptsEnabled() const { return contexts_.back().interruptsEnabled; }
  void SetInterruptsEnabled(bool on);
  platform::FarPtr RegisterHandler(std::function<void()> handler, uint16_t segment, uint16_t offset);
  platform::FarPtr HandlerAddress(void (*handler)());
  void JumpTo(platform::FarPtr target);  // enter code at a far address
  void Mark(uint16_t what, uint16_t a, uint16_t b);
  // Ending a program: from here on no quit or time limit interrupts the
  // exit procedures; EndProgram then leaves the program's code for Run().
  void BeginEnding() { ending_ = true; }
  [[noreturn]] void EndProgram(int exitCode, StopReason reason, std::string fault = {});
  // Ends the program as a Ctrl-C does: exit procedures, then the exit code.
  [[noreturn]] void StopProgram(int exitCode, StopReason reason);
  [[noreturn]] void Fault(const std::string& what);
  void CheckBreakForDos();  // a Ctrl-C pending at a DOS service ends the program

 private:
  struct Context {
    bool interruptsEnabled;
  };
  friend class Runtime;

  void DeliverPending();
  void TakeInterrupt();
  void ForegroundChecks();
  void EmulationThread(Pacer pacer);
  bool OnDriverThread() const { return std::this_thread::get_id() == driver_; }
  void Lock();
  void Unlock();

  MachineConfig config_;
  RealModeMemory memory_;
  PortBus bus_;
  Pit pit_;
  Pic pic_;
  Bios bios_;
  Dos dos_;
  Runtime runtime_;

  std::atomic<Clocks> now_{0};
  uint64_t foregroundCalls_ = 0;
  std::vector<Context> contexts_;
  std::map<uint32_t, std::function<void()>> code_;  // linear address -> handler
  std::map<void (*)(), platform::FarPtr> handlerAddresses_;
  uint16_t nextHandlerOffset_ = 0x0100;
  std::vector<ForegroundObserver*> foregroundObservers_;
  std::vector<ClockedDevice*> clockedDevices_;
  MarkListener markListener_;
  bool running_ = false;
  bool ending_ = false;
  std::thread::id foreground_;
  std::thread::id driver_;

  // real time
  bool realTime_ = false;
  std::thread emulation_;
  std::atomic<bool> stopEmulation_{false};
  std::recursive_mutex mutex_;
  std::condition_variable_any advanced_;
  static constexpr Clocks kNobodyWaiting = ~Clocks(0);
  Clocks waitingFor_ = kNobodyWaiting;  // the program's wake-up time, under the lock
  std::atomic<bool> ctrlCPending_{false};
  std::atomic<bool> quitRequested_{false};
};

// The machine the platform calls of the running program reach.
Machine& CurrentMachine();

}  // namespace machine
