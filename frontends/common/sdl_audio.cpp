#include "frontends/common/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "frontends/common/alsa_quiet.h"

namespace frontend {

namespace {

// SDL2's library by its run-time name, the one a program linked with it loads.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

struct SdlFunctions {
  decltype(&SDL_WasInit) wasInit;
  decltype(&SDL_InitSubSystem) initSubSystem;
  decltype(&SDL_GetError) getError;
  decltype(&SDL_OpenAudioDevice) openAudioDevice;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice;

  decltype(&SDL_Quit) quit;
};

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once; stays loaded, as a linked library would. A program that is
// linked with SDL2 gets the copy it already has.
const SdlFunctions* Sdl(std::string* error) {
  static std::string failure;
  static const SdlFunctions* loaded = [] () -> const SdlFunctions* {
    void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      failure = std::string("cannot load SDL2: ") + (why ? why : kSdlLibrary);
      return nullptr;
    }
    static SdlFunctions f;
    if (!Find(library, "SDL_WasInit", f.wasInit) || !Find(library, "SDL_InitSubSystem", f.initSubSystem) ||
        !Find(library, "SDL_GetError", f.getError) || !Find(library, "SDL_OpenAudioDevice", f.openAudioDevice) ||
        !Find(library, "SDL_PauseAudioDevice", f.pauseAudioDevice) ||
        !Find(library, "SDL_CloseAudioDevice", f.closeAudioDevice) || !Find(library, "SDL_Quit", f.quit)) {
      failure = std::string(kSdlLibrary) + " lacks the audio functions of SDL 2";
      return nullptr;
    }
    return &f;
  }();
  if (!loaded && error) *error = failure;
  return loaded;
}

// Whether SDL2 is in the process already, loaded by us or linked in.
bool SdlLoaded() {
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return false;
  dlclose(library);  // drops only the reference NOLOAD took
  return true;
}

// SDL's reason, and ALSA's own last word if it had one.
std::string DeviceError(const SdlFunctions& sdl) {
  std::string error = sdl.getError();
  std::string alsa = LastAlsaMessage();
  if (!alsa.empty()) error += " (" + alsa + ")";
  return error;
}

}  // namespace

SdlAudio::~SdlAudio() {
  if (device_) Sdl(nullptr)->closeAudioDevice(device_);
  if (taken_ >= 0) close(taken_);
}

void SdlAudio::Drain() {
  uint64_t count;
  if (taken_ >= 0 && read(taken_, &count, sizeof count) < 0) {
  }
}

std::string SdlAudio::Prepare() {
  std::string error;
  const SdlFunctions* sdl = Sdl(&error);
  if (!sdl) return error;
  QuietAlsa();
  if (!sdl->wasInit(SDL_INIT_AUDIO) && sdl->initSubSystem(SDL_INIT_AUDIO) != 0) return DeviceError(*sdl);
  return {};
}

std::string SdlAudio::Open(int frames) {
  std::string error = Prepare();
  if (!error.empty()) return error;
  const SdlFunctions* sdl = Sdl(nullptr);
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = uint16_t(frames);
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  if (taken_ < 0) taken_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  device_ = sdl->openAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) return DeviceError(*sdl);
  bufferFrames_ = have.samples;
  return {};
}

void SdlAudio::Start() {
  if (device_) Sdl(nullptr)->pauseAudioDevice(device_, 0);
}

uint64_t SdlAudio::HeardFrame(std::chrono::steady_clock::time_point now) const {
  std::lock_guard<std::mutex> lock(lastMutex_);
  if (!called_) return 0;
  double since = std::chrono::duration<double>(now - calledAt_).count();
  double heard = double(takenBefore_) + since * kRate - bufferFrames_;
  // Past the last buffer taken the device plays silence (paused, or starved).
  return uint64_t(std::clamp(heard, 0.0, double(takenAfter_)));
}

size_t SdlAudio::TakeFrames(int16_t* samples, size_t frames) {
  const bool paused = paused_.load(std::memory_order_relaxed);
  const double target = paused ? 0.0 : volume_.load(std::memory_order_relaxed) / double(kFullVolume);
  const double step = 1.0 / kRampFrames;
  // Paused, only the frames of the fade-out are taken.
  size_t wanted = frames;
  if (paused) wanted = std::min(frames, size_t(std::ceil(gain_ / step)));
  if (wanted > 0) ring_.Read(samples, wanted);
  std::fill(samples + 2 * wanted, samples + 2 * frames, int16_t(0));
  if (gain_ == target && target == 1.0) return wanted;  // at full volume, as they are
  for (size_t i = 0; i < wanted; ++i) {
    gain_ = gain_ < target ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
    if (gain_ == 1.0) continue;
    samples[2 * i] = int16_t(std::lround(samples[2 * i] * gain_));
    samples[2 * i + 1] = int16_t(std::lround(samples[2 * i + 1] * gain_));
  }
  return wanted;
}

void SdlAudio::Callback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  uint64_t before = audio->ring_.Taken();
  // Paused and silent, nothing is taken: the position heard stays where it was.
  if (audio->TakeFrames(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4) == 0) return;
  std::lock_guard<std::mutex> lock(audio->lastMutex_);
  audio->called_ = true;
  audio->takenBefore_ = before;
  audio->takenAfter_ = audio->ring_.Taken();
  audio->calledAt_ = std::chrono::steady_clock::now();
  uint64_t one = 1;
  if (audio->taken_ >= 0 && write(audio->taken_, &one, sizeof one) < 0) {
  }
}

void QuitSdl() {
  if (!SdlLoaded()) return;
  if (const SdlFunctions* sdl = Sdl(nullptr)) sdl->quit();
}

}  // namespace frontend
