// A stack of the program's own, switched to and from on the calling thread.
// The machine resumes it for a span of emulated time; the program yields back
// when the span is used up, and for the last time when it ends, after which
// the fiber is dropped without unwinding it. On Linux it is a ucontext; in a
// web page Emscripten's fibers (Asyncify) stand in.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace machine {

class Fiber {
 public:
  // body must never return: it ends by yielding and is not resumed again.
  explicit Fiber(std::function<void()> body);
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // From the host: runs the fiber until it yields.
  void Resume();
  // From the fiber: back to the Resume that entered it.
  void Yield();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace machine
