// The platform operations of the system's code, carried out on the current
// machine. Each port access, processor-flag change and DOS call is one
// platform call: time passes and due interrupts are taken there.
#include "machine/core/machine.h"
#include "platform/platform.h"

namespace platform {

namespace {
machine::Machine& M() { return machine::CurrentMachine(); }

// A port access. The common one passes quickly and ends in the device's own
// call; one that needs the machine's checks takes a way of its own.
template <auto access, typename... Args>
[[gnu::noinline]] auto AccessWithChecks(Args... args) {
  machine::Machine& m = M();
  // Passes the full cost itself, so PassQuickly must return false without having spent any of it,
  // or the access would be charged twice.
  m.PassWithChecks(m.Config().portAccessCost);
  return (m.Bus().*access)(args..., m.Now());
}

template <auto access, typename... Args>
auto Access(Args... args) {
  machine::Machine& m = M();
  if (!m.PassQuickly(m.Config().portAccessCost)) [[unlikely]]
    return AccessWithChecks<access>(args...);
  // Now() is read after the cost has passed, so the device sees the time at the end of that cost.
  return (m.Bus().*access)(args..., m.Now());
}
}  // namespace

// The bus member is a template argument, so each width and direction gets its own instance with
// the target fixed at compile time.
uint8_t In8(uint16_t port) { return Access<&machine::PortBus::In8>(port); }
void Out8(uint16_t port, uint8_t value) { Access<&machine::PortBus::Out8>(port, value); }
uint16_t In16(uint16_t port) { return Access<&machine::PortBus::In16>(port); }
void Out16(uint16_t port, uint16_t value) { Access<&machine::PortBus::Out16>(port, value); }

void DisableInterrupts() {
  machine::Machine& m = M();
  // Cost 0: this is a platform call that charges no time of its own, and the flag changes while it
  // is open.
  machine::Machine::Call call(m, 0);
  m.SetInterruptsEnabled(false);
}

void EnableInterrupts() {
  machine::Machine& m = M();
  machine::Machine::Call call(m, 0);
  m.SetInterruptsEnabled(true);
}

FarPtr HandlerAddress(InterruptHandler handler) {
  machine::Machine& m = M();
  machine::Machine::Call call(m, 0);
  return m.HandlerAddress(handler);
}

FarPtr GetInterruptVector(uint8_t number) {
  machine::Machine& m = M();
  machine::Machine::Call call(m, 0);
  machine::RealModeMemory& mem = m.Memory();
  // Vectors take four bytes each from linear address 0, offset word first: number 8 has its offset
  // at 0x20 and its segment at 0x22.
  return FarPtr{mem.Word(0, uint16_t(4 * number)), mem.Word(0, uint16_t(4 * number + 2))};
}

void SetInterruptVector(uint8_t number, FarPtr handler) {
  machine::Machine& m = M();
  machine::Machine::Call call(m, 0);
  machine::RealModeMemory& mem = m.Memory();
  // Both words are stored inside one platform call, so no other call comes between them to find
  // half a vector.
  mem.SetWord(0, uint16_t(4 * number), handler.offset);
  mem.SetWord(0, uint16_t(4 * number + 2), handler.segment);
}

void ChainInterrupt(FarPtr handler) { M().JumpTo(handler); }

// --- DOS ---------------------------------------------------------------------

namespace {
// Opens each DOS operation but DosTerminate. Members initialise in declaration order, so the Call
// is opened with its cost before the break check runs, and both precede the service. The Call
// stays open until the operation returns.
struct DosCall {
  machine::Machine& m;
  machine::Machine::Call call;
  explicit DosCall(machine::Machine& machine) : m(machine), call(machine, machine.Config().dosCallCost) {
    m.CheckBreakForDos();
  }
};
}  // namespace

uint16_t DosGetPsp() {
  DosCall c(M());
  return c.m.DosServices().Psp();
}

DosResult DosOpen(const char* name, uint8_t access) {
  DosCall c(M());
  return c.m.DosServices().Open(name, access);
}

DosResult DosRead(uint16_t handle, FarPtr buffer, uint16_t count) {
  DosCall c(M());
  return c.m.DosServices().Read(handle, buffer, count);
}

DosResult DosReadData(uint16_t handle, void* buffer, uint16_t count) {
  DosCall c(M());
  return c.m.DosServices().ReadData(handle, buffer, count);
}

DosSeekResult DosSeek(uint16_t handle, uint8_t origin, int32_t offset) {
  DosCall c(M());
  return c.m.DosServices().Seek(handle, origin, offset);
}

DosResult DosClose(uint16_t handle) {
  DosCall c(M());
  return c.m.DosServices().Close(handle);
}

DosResult DosAllocate(uint16_t paragraphs) {
  DosCall c(M());
  return c.m.DosServices().Allocate(paragraphs);
}

DosResult DosRelease(uint16_t segment) {
  DosCall c(M());
  return c.m.DosServices().Release(segment);
}

DosResult DosResize(uint16_t segment, uint16_t paragraphs) {
  DosCall c(M());
  return c.m.DosServices().Resize(segment, paragraphs);
}

void DosWriteString(const char* text) {
  DosCall c(M());
  c.m.DosServices().WriteConsole(text);
}

void DosTerminate(uint8_t exitCode) {
  // The Call sits in braces of its own so that it has ended before Terminate runs. DosCall is not
  // used, so this function makes no break check.
  machine::Machine& m = M();
  { machine::Machine::Call call(m, m.Config().dosCallCost); }
  m.Terminate(exitCode);
}

// --- BIOS --------------------------------------------------------------------

void BiosVideo(uint16_t ax) {
  machine::Machine& m = M();
  machine::Machine::Call call(m, m.Config().dosCallCost);
  // A high byte of 0 selects the mode set and the low byte is the mode: 0x0013 sets mode 0x13,
  // while 0x0100 costs the same and does nothing.
  if ((ax >> 8) == 0x00) m.BiosServices().SetVideoMode(uint8_t(ax));
}

uint8_t BiosGetVideoMode() {
  machine::Machine& m = M();
  machine::Machine::Call call(m, m.Config().dosCallCost);
  return m.BiosServices().VideoMode();
}

}  // namespace platform
