// The fiber on Boost.Context's context switch: it saves and restores the
// callee-saved registers and the stack pointer and nothing else. ucontext's
// swapcontext also saves the signal mask, a system call at every switch:
// thousands in one render. No part of the machine changes the signal mask,
// so there is none to keep apart.
#include <boost/context/detail/fcontext.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "machine/core/fiber.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRONTILE_FIBER_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define BRONTILE_FIBER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRONTILE_FIBER_ASAN 1
#elif __has_feature(thread_sanitizer)
#define BRONTILE_FIBER_TSAN 1
#endif
#endif
#ifdef BRONTILE_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef BRONTILE_FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace machine {

namespace {

namespace context = boost::context::detail;

// AddressSanitizer is told of every switch, so that it knows which stack is
// in use; elsewhere these do nothing.
#ifdef BRONTILE_FIBER_ASAN
void StartSwitch(void** fake, const void* bottom, size_t size) { __sanitizer_start_switch_fiber(fake, bottom, size); }
void FinishSwitch(void* fake, const void** oldBottom, size_t* oldSize) {
  __sanitizer_finish_switch_fiber(fake, oldBottom, oldSize);
}
#else
void StartSwitch(void**, const void*, size_t) {}
void FinishSwitch(void*, const void**, size_t*) {}
#endif

// The show's deepest path (nested interrupts inside a DOS call) needs a few
// tens of kilobytes; gtest assertions inside test programs need more.
constexpr size_t kStackBytes = 1 << 20;

}  // namespace

struct Fiber::State {
  std::function<void()> body;
  // Left uninitialised: a run touches only the pages it uses.
  std::unique_ptr<unsigned char[]> stack{new unsigned char[kStackBytes]};
  // Where each side goes on: the fiber's context while the host runs, the
  // host's while the fiber does.
  context::fcontext_t own = nullptr;
  context::fcontext_t host = nullptr;
  const void* hostBottom = nullptr;
  size_t hostSize = 0;
#ifdef BRONTILE_FIBER_TSAN
  // ThreadSanitizer's own record of each side.
  void* tsanHost = nullptr;
  void* tsanOwn = __tsan_create_fiber(0);
  ~State() { __tsan_destroy_fiber(tsanOwn); }
#endif

  static void Enter(context::transfer_t from) {
    auto* s = static_cast<State*>(from.data);
    s->host = from.fctx;
    FinishSwitch(nullptr, &s->hostBottom, &s->hostSize);
    s->body();
    std::abort();  // a body returns never; it yields for the last time
  }
};

Fiber::Fiber(std::function<void()> body) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.body = std::move(body);
  s.own = context::make_fcontext(s.stack.get() + kStackBytes, kStackBytes, &State::Enter);
}

// A fiber that yielded for the last time is dropped as it stands: its stack
// goes with whatever frames are on it, none of them unwound.
Fiber::~Fiber() = default;

void Fiber::Resume() {
  State& s = *state_;
#ifdef BRONTILE_FIBER_TSAN
  s.tsanHost = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(s.tsanOwn, 0);
#endif
  void* fake = nullptr;
  StartSwitch(&fake, s.stack.get(), kStackBytes);
  s.own = context::jump_fcontext(s.own, &s).fctx;
  FinishSwitch(fake, nullptr, nullptr);
}

void Fiber::Yield() {
  State& s = *state_;
#ifdef BRONTILE_FIBER_TSAN
  __tsan_switch_to_fiber(s.tsanHost, 0);
#endif
  void* fake = nullptr;
  StartSwitch(&fake, s.hostBottom, s.hostSize);
  s.host = context::jump_fcontext(s.host, nullptr).fctx;
  FinishSwitch(fake, &s.hostBottom, &s.hostSize);
}

}  // namespace machine
