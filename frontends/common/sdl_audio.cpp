#include "frontends/common/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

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

}  // namespace

SdlAudio::~SdlAudio() {
  if (device_) Sdl(nullptr)->closeAudioDevice(device_);
}

std::string SdlAudio::Open() {
  std::string error;
  const SdlFunctions* sdl = Sdl(&error);
  if (!sdl) return error;
  if (!sdl->wasInit(SDL_INIT_AUDIO) && sdl->initSubSystem(SDL_INIT_AUDIO) != 0) return sdl->getError();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = sdl->openAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) return sdl->getError();
  return {};
}

void SdlAudio::Start() {
  if (device_) Sdl(nullptr)->pauseAudioDevice(device_, 0);
}

void SdlAudio::Callback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->ring_.Read(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

void QuitSdl() {
  if (!SdlLoaded()) return;
  if (const SdlFunctions* sdl = Sdl(nullptr)) sdl->quit();
}

}  // namespace frontend
