// The program's stack: switched to and from on one thread, dropped without
// unwinding, and a switch that leaves the thread's signal mask alone.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <string>
#include <vector>

#include "machine/core/fiber.h"

namespace {

using machine::Fiber;

// Each side sees the other's steps in order, and the fiber's locals, deep
// in its own stack, outlive every switch.
TEST(FiberTest, ResumeAndYieldTakeTurnsAndTheFibersFramesStay) {
  std::vector<std::string> steps;
  Fiber* self = nullptr;
  Fiber fiber([&] {
    char deep[64 * 1024];  // a frame as large as the show's deepest path needs
    for (int i = 0; i < 3; ++i) {
      deep[i * 20000] = char('a' + i);
      steps.push_back(std::string("fiber ") + deep[i * 20000]);
      self->Yield();
    }
    steps.push_back(std::string("fiber again ") + deep[0] + deep[20000] + deep[40000]);
    for (;;) self->Yield();
  });
  self = &fiber;
  for (int i = 0; i < 4; ++i) {
    steps.push_back("host " + std::to_string(i));
    fiber.Resume();
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"host 0", "fiber a", "host 1", "fiber b", "host 2", "fiber c", "host 3",
                                             "fiber again abc"}));
}

// A program that ended inside calls leaves its frames as they are: nothing
// on its stack is destroyed when the fiber goes.
TEST(FiberTest, ADroppedFiberUnwindsNothing) {
  struct Marker {
    bool* destroyed;
    ~Marker() { *destroyed = true; }
  };
  bool destroyed = false;
  {
    Fiber* self = nullptr;
    Fiber fiber([&] {
      Marker marker{&destroyed};
      for (;;) self->Yield();
    });
    self = &fiber;
    fiber.Resume();
  }
  EXPECT_FALSE(destroyed);
}

bool Blocked(int signal) {
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  return sigismember(&now, signal);
}

void SetBlocked(int signal, bool blocked) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &one, nullptr);
}

// A switch keeps no signal mask of its own (keeping one is a system call
// at every switch): a mask changed on one side is the other's too.
TEST(FiberTest, ASwitchLeavesTheSignalMaskAlone) {
  ASSERT_FALSE(Blocked(SIGUSR2));
  bool blockedInFiber = false;
  Fiber* self = nullptr;
  Fiber fiber([&] {
    SetBlocked(SIGUSR2, true);
    self->Yield();
    blockedInFiber = Blocked(SIGUSR2);
    for (;;) self->Yield();
  });
  self = &fiber;
  fiber.Resume();
  const bool blockedOnHost = Blocked(SIGUSR2);
  SetBlocked(SIGUSR2, false);
  fiber.Resume();
  EXPECT_TRUE(blockedOnHost);
  EXPECT_FALSE(blockedInFiber);
}

}  // namespace
