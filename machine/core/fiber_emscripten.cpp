#include <emscripten/fiber.h>

#include <cstdlib>
#include <vector>

#include "machine/core/fiber.h"

namespace machine {

namespace {
constexpr size_t kStackBytes = 256 * 1024;
// Asyncify keeps the locals of every frame on the way to a switch here.
constexpr size_t kAsyncifyBytes = 64 * 1024;
}  // namespace

struct Fiber::State {
  std::function<void()> body;
  std::vector<unsigned char> stack, ownAsyncify, hostAsyncify;
  emscripten_fiber_t host{};
  emscripten_fiber_t own{};

  static void Enter(void* self) {
    static_cast<State*>(self)->body();
    std::abort();  // a body returns never; it yields for the last time
  }
};

Fiber::Fiber(std::function<void()> body) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.body = std::move(body);
  s.stack.resize(kStackBytes);
  s.ownAsyncify.resize(kAsyncifyBytes);
  s.hostAsyncify.resize(kAsyncifyBytes);
  emscripten_fiber_init(&s.own, &State::Enter, &s, s.stack.data(), s.stack.size(), s.ownAsyncify.data(),
                        s.ownAsyncify.size());
}

Fiber::~Fiber() = default;

void Fiber::Resume() {
  State& s = *state_;
  emscripten_fiber_init_from_current_context(&s.host, s.hostAsyncify.data(), s.hostAsyncify.size());
  emscripten_fiber_swap(&s.host, &s.own);
}

void Fiber::Yield() { emscripten_fiber_swap(&state_->own, &state_->host); }

}  // namespace machine
