// The show in a window with sound: the virtual PC runs in real time, paced by
// the sound device, and the window shows the VGA's frames at 4:3.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "frontends/brontile/missing_card.h"
#include "frontends/brontile/runs.h"
#include "frontends/common/live_sound.h"
#include "machine/pc/standard_pc.h"
#include "show/show.h"

namespace {

// The newest frame, handed from the program's thread to the window's.
struct FrameSlot {
  std::mutex mutex;
  machine::Frame frame;
  bool fresh = false;
};

// SDL falls back to drivers that draw nowhere when no display answers:
// those are no window.
bool ShowsNothing(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

int RunWindow(const ShowOptions& options, frontend::TextOutput& trace) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("brontile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        320 * options.scale, 240 * options.scale, flags);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_RenderSetLogicalSize(renderer, 640, 480);

  machine::MachineConfig config;
  config.environment = machine::HostEnvironment();
  machine::StandardPc pc(config);

  if (trace.Stream()) pc.machine.Bus().SetTrace(trace.Stream());
  MissingCardNotice missingCard(config.environment);

  frontend::LiveSound sound;
  std::string audioError = sound.Open();
  if (!audioError.empty()) std::fprintf(stderr, "brontile: no sound: %s\n", audioError.c_str());
  pc.card.SetSink(&sound);

  FrameSlot slot;
  pc.vga.SetFrameListener([&](uint64_t, const machine::Frame& frame) {
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.frame = frame;
    slot.fresh = true;
  });

  sound.Start(pc.machine);

  std::atomic<bool> done{false};
  machine::ProgramResult result;
  std::thread program([&] {
    result = pc.machine.Run(ShowMain);
    done = true;
  });

  machine::Frame shown;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  while (!done) {
    if (interrupted || !trace.Failure().empty()) pc.machine.RequestQuit();
    missingCard.Check(pc.machine.Bus());
    SDL_Event event;
    while (SDL_WaitEventTimeout(&event, 5)) {
      if (event.type == SDL_QUIT) pc.machine.RequestQuit();
      if (event.type == SDL_KEYDOWN) {
        SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) pc.machine.RequestQuit();
        if ((key == SDLK_c || key == SDLK_PAUSE) && (event.key.keysym.mod & KMOD_CTRL)) pc.machine.PressCtrlC();
      }
      if (done) break;
    }
    std::unique_lock<std::mutex> lock(slot.mutex);
    if (!slot.fresh) continue;
    machine::Frame frame = std::move(slot.frame);
    slot.fresh = false;
    lock.unlock();
    // Most frames repeat the one before (holds, waits): nothing to draw.
    if (frame.width == shown.width && frame.height == shown.height && frame.rgb == shown.rgb) continue;
    if (!texture || frame.width != textureWidth || frame.height != textureHeight) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                  frame.height);
      textureWidth = frame.width;
      textureHeight = frame.height;
    }
    SDL_UpdateTexture(texture, nullptr, frame.rgb.data(), frame.width * 3);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    shown = std::move(frame);
  }
  program.join();
  pc.machine.StopRealTime();
  pc.machine.Bus().SetTrace(nullptr);
  if (texture) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  if (sound.IsOpen() && sound.Underruns() > 0)
    std::fprintf(stderr, "brontile: %llu sound underruns\n", static_cast<unsigned long long>(sound.Underruns()));
  if (result.reason == machine::StopReason::kFault)
    std::fprintf(stderr, "brontile: the virtual PC stopped: %s\n", result.fault.c_str());
  missingCard.Check(pc.machine.Bus());
  std::string failure = trace.Close();
  if (!failure.empty()) {
    std::fprintf(stderr, "brontile: %s; the show stopped there\n", failure.c_str());
    return kExitWriteFailed;
  }
  return result.exitCode;
}
