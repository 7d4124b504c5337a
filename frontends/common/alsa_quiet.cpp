#include "frontends/common/alsa_quiet.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace frontend {

namespace {

std::mutex lastMutex;
std::string last;

// ALSA's snd_lib_error_handler_t.
void KeepMessage(const char*, int, const char*, int, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(lastMutex);
  last = text;
}

}  // namespace

void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Stays loaded: SDL's own dlopen of the same name then gets this copy.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      setHandler(&KeepMessage);
  });
}

std::string LastAlsaMessage() {
  std::lock_guard<std::mutex> lock(lastMutex);
  return last;
}

}  // namespace frontend
