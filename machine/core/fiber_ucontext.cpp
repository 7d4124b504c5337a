#include <ucontext.h>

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
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef BRONTILE_FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace machine {

namespace {

// AddressSanitizer and ThreadSanitizer are told of every switch, so that
// they know which stack is in use; elsewhere these do nothing.
#ifdef BRONTILE_FIBER_ASAN
void StartSwitch(void** fake, const void* bottom, size_t size) { __sanitizer_start_switch_fiber(fake, bottom, size); }
void FinishSwitch(void* fake, const void** oldBottom, size_t* oldSize) {
  __sanitizer_finish_switch_fiber(fake, oldBottom, oldSize);
}
// The C library's own swapcontext: AddressSanitizer's stand-in for it warns
// on stderr at the first switch, which the front ends' output must not
// carry; the annotations above tell the sanitizer all it needs.
int Switch(ucontext_t* from, ucontext_t* to) {
  using SwapContext = int (*)(ucontext_t*, const ucontext_t*);
  static SwapContext real = [] {
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    void* symbol = libc ? dlsym(libc, "swapcontext") : nullptr;
    return symbol ? reinterpret_cast<SwapContext>(symbol) : &swapcontext;
  }();
  return real(from, to);
}
#else
void StartSwitch(void**, const void*, size_t) {}
void FinishSwitch(void*, const void**, size_t*) {}
int Switch(ucontext_t* from, ucontext_t* to) { return swapcontext(from, to); }
#endif

// The show's deepest path (nested interrupts inside a DOS call) needs a few
// tens of kilobytes; gtest assertions inside test programs need more.
constexpr size_t kStackBytes = 1 << 20;
}  // namespace

struct Fiber::State {
  std::function<void()> body;
  // Left uninitialised: a run touches only the pages it uses.
  std::unique_ptr<unsigned char[]> stack{new unsigned char[kStackBytes]};
  ucontext_t host{};
  ucontext_t own{};
  const void* hostBottom = nullptr;
  size_t hostSize = 0;
#ifdef BRONTILE_FIBER_TSAN
  // ThreadSanitizer's own record of each side.
  void* tsanHost = nullptr;
  void* tsanOwn = __tsan_create_fiber(0);
  ~State() { __tsan_destroy_fiber(tsanOwn); }
#endif

  // makecontext passes int arguments only: the state's address in two halves.
  static void Enter(unsigned high, unsigned low) {
    auto* s = reinterpret_cast<State*>((uintptr_t(high) << 32) | uintptr_t(low));
    FinishSwitch(nullptr, &s->hostBottom, &s->hostSize);
    s->body();
    std::abort();  // a body returns never; it yields for the last time
  }
};

Fiber::Fiber(std::function<void()> body) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.body = std::move(body);
  getcontext(&s.own);
  s.own.uc_stack.ss_sp = s.stack.get();
  s.own.uc_stack.ss_size = kStackBytes;
  s.own.uc_link = nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(&s);
  makecontext(&s.own, reinterpret_cast<void (*)()>(&State::Enter), 2, unsigned(address >> 32), unsigned(address));
}

Fiber::~Fiber() = default;

void Fiber::Resume() {
  State& s = *state_;
#ifdef BRONTILE_FIBER_TSAN
  s.tsanHost = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(s.tsanOwn, 0);
#endif
  void* fake = nullptr;
  StartSwitch(&fake, s.stack.get(), kStackBytes);
  Switch(&s.host, &s.own);
  FinishSwitch(fake, nullptr, nullptr);
}

void Fiber::Yield() {
  State& s = *state_;
#ifdef BRONTILE_FIBER_TSAN
  __tsan_switch_to_fiber(s.tsanHost, 0);
#endif
  void* fake = nullptr;
  StartSwitch(&fake, s.hostBottom, s.hostSize);
  Switch(&s.own, &s.host);
  FinishSwitch(fake, &s.hostBottom, &s.hostSize);
}

}  // namespace machine
