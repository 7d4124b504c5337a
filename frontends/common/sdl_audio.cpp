#include "frontends/common/sdl_audio.h"

namespace frontend {

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
}

std::string SdlAudio::Open() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) return SDL_GetError();
  return {};
}

void SdlAudio::Start() {
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->ring_.Read(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

}  // namespace frontend
