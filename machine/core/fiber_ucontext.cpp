#include <ucontext.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/core/fiber.h"

namespace machine {

namespace {
// The show's deepest path (nested interrupts inside a DOS call) needs a few
// tens of kilobytes; gtest assertions inside test programs need more.
constexpr size_t kStackBytes = 1 << 20;
}  // namespace

struct Fiber::State {
  std::function<void()> body;
  std::vector<unsigned char> stack;
  ucontext_t host{};
  ucontext_t own{};

  // makecontext passes int arguments only: the state's address in two halves.
  static void Enter(unsigned high, unsigned low) {
    auto* s = reinterpret_cast<State*>((uintptr_t(high) << 32) | uintptr_t(low));
    s->body();
    std::abort();  // a body returns never; it yields for the last time
  }
};

Fiber::Fiber(std::function<void()> body) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.body = std::move(body);
  s.stack.resize(kStackBytes);
  getcontext(&s.own);
  s.own.uc_stack.ss_sp = s.stack.data();
  s.own.uc_stack.ss_size = s.stack.size();
  s.own.uc_link = nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(&s);
  makecontext(&s.own, reinterpret_cast<void (*)()>(&State::Enter), 2, unsigned(address >> 32), unsigned(address));
}

Fiber::~Fiber() = default;

void Fiber::Resume() { swapcontext(&state_->host, &state_->own); }

void Fiber::Yield() { swapcontext(&state_->own, &state_->host); }

}  // namespace machine
