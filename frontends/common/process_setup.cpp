/*
 * Sets up what the whole process shares: the standard descriptors, the stop signals and the last
 * handling of exceptions. A stop signal raises a counter and wakes a descriptor, which lets
 * OutputFile::Wait end a wait for a slow reader.
 */
#include "frontends/common/process_setup.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>

namespace frontend {

namespace {

std::atomic<unsigned> stopsReceived{0};
void (*stopCallback)(int) = nullptr;
const char* programName = "";
int memoryExitCode = 1;

// What is thrown where it cannot be caught on the way (on the program's own
// stack) ends here.
[[noreturn]] void OnTerminate() {
  const char* what = "an exception no one caught";
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: out of memory\n", programName);
      // Ends with the same code as RunMain's own catch, without running destructors or exit
      // handlers.
      std::_Exit(memoryExitCode);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s: internal error: %s\n", programName, what);
  std::abort();
}
// A counter that turns readable at the first stop signal: one descriptor,
// non-blocking, so a handler never waits on it.
int wake = -1;

void OnStopSignal(int signal) {
  // The interrupted code may be about to read errno, which the write below can change.
  int saved = errno;
  stopsReceived.fetch_add(1);
  if (wake >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);
  }
  if (stopCallback) stopCallback(signal);
  errno = saved;
}

}  // namespace

void ReserveStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int filler = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (filler >= 0 && filler != fd) {
      dup2(filler, fd);
      close(filler);
    }
  }
}

void CatchStopSignals(void (*onStop)(int)) {
  // Descriptor and callback are set before the handlers, so the first signal finds both. A later
  // call keeps the descriptor and replaces the callback.
  if (wake < 0) wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stopCallback = onStop;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: see the header
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) sigaction(signal, &action, nullptr);
  // Ignored, these two make the write itself fail, with EPIPE or EFBIG, which Append returns to
  // its caller.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int RunMain(const char* name, int outOfMemoryCode, int (*main)(int, char**), int argc, char** argv) {
  // Only the pointer is kept, so name must live as long as the process.
  programName = name;
  memoryExitCode = outOfMemoryCode;
  std::set_terminate(OnTerminate);
  try {
    return main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", name);
    return outOfMemoryCode;
  }
}

unsigned StopSignalsReceived() { return stopsReceived.load(); }

int StopSignalDescriptor() { return wake; }

}  // namespace frontend
