// The show in a window with sound: the virtual PC runs in real time, paced by
// the sound device, and the window shows the VGA's frames at 4:3. One thread
// does it all: it runs the program for a span, handles the window's events
// and shows the newest frame.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "frontends/brontile/missing_card.h"
#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_environment.h"
#include "frontends/common/live_sound.h"
#include "machine/pc/standard_pc.h"
#include "show/show.h"

namespace {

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
  // No vsync: a present that waits for the monitor would hold up the spans
  // that keep the sound device fed.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_RenderSetLogicalSize(renderer, 640, 480);

  machine::MachineConfig config;
  config.environment = ShowEnvironment();
  machine::StandardPc pc(config);

  if (trace.Stream()) pc.machine.Bus().SetTrace(trace.Stream());
  MissingCardNotice missingCard(config.environment);

  frontend::LiveSound sound;
  std::string audioError = sound.Open();
  if (!audioError.empty()) std::fprintf(stderr, "brontile: no sound: %s\n", audioError.c_str());
  pc.card.SetSink(&sound);

  // The newest frame the program's retraces have shown.
  machine::Frame newest;
  bool fresh = false;
  pc.vga.SetFrameListener([&](uint64_t, const machine::Frame& frame) {
    newest = frame;
    fresh = true;
  });

  machine::Frame shown;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  pc.machine.Start(ShowMain);
  sound.RunProgram(pc.machine, [&] {
    if (interrupted || !trace.Failure().empty()) pc.machine.RequestQuit();
    missingCard.Check(pc.machine.Bus());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) pc.machine.RequestQuit();
      if (event.type == SDL_KEYDOWN) {
        SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) pc.machine.RequestQuit();
        if ((key == SDLK_c || key == SDLK_PAUSE) && (event.key.keysym.mod & KMOD_CTRL)) pc.machine.PressCtrlC();
      }
    }
    if (!fresh) return;
    fresh = false;
    // Most frames repeat the one before (holds, waits): nothing to draw.
    if (newest.width == shown.width && newest.height == shown.height && newest.rgb == shown.rgb) return;
    if (!texture || newest.width != textureWidth || newest.height != textureHeight) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, newest.width,
                                  newest.height);
      textureWidth = newest.width;
      textureHeight = newest.height;
    }
    SDL_UpdateTexture(texture, nullptr, newest.rgb.data(), newest.width * 3);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    shown = newest;
  });
  const machine::ProgramResult& result = pc.machine.Result();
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
