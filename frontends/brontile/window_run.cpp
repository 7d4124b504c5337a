// The show in a window with sound: the virtual PC runs in real time, paced by
// the sound device, and the window shows each retrace's frame when its
// sound is heard. One thread does it all: it runs the program for a span,
// handles the window's events and shows the frame that is due. The keys
// here belong to the virtual PC, as an emulator's do; the program reads none.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "frontends/brontile/frame_shot.h"
#include "frontends/brontile/missing_card.h"
#include "frontends/brontile/runs.h"
#include "frontends/brontile/show_environment.h"
#include "frontends/brontile/window_view.h"
#include "frontends/common/frames_awaiting_sound.h"
#include "frontends/common/live_sound.h"
#include "machine/pc/standard_pc.h"
#include "platform/runtime.h"
#include "show/show.h"

namespace {

double Seconds(machine::Clocks t) { return double(t) / double(machine::kPitHz); }

// What the window's keys and events do to the run.
class WindowControls {
 public:
  WindowControls(WindowView& view, frontend::LiveSound& sound, machine::Machine& machine)
      : view_(view), sound_(sound), machine_(machine) {}

  // A paused run runs no span that could end it: quitting resumes it.
  void Quit() {
    sound_.SetPaused(false);
    machine_.RequestQuit();
  }

  void Handle(const SDL_Event& event, uint64_t shownRetrace) {
    if (event.type == SDL_QUIT) Quit();
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      view_.Redraw();
    if (event.type != SDL_KEYDOWN) return;
    SDL_Keycode key = event.key.keysym.sym;
    Uint16 mod = event.key.keysym.mod;
    if (key == SDLK_ESCAPE) Quit();
    if (mod & KMOD_CTRL) {
      if (key == SDLK_c || key == SDLK_PAUSE) machine_.PressCtrlC();
      return;
    }
    if (key == SDLK_p || key == SDLK_PAUSE) TogglePause();
    if (key == SDLK_F12) SaveShot(shownRetrace);
    if (key == SDLK_F11 || (key == SDLK_RETURN && (mod & KMOD_ALT))) {
      // The switch waits for the window manager, tens of milliseconds, and
      // the window draws itself anew: sound in hand for far longer first.
      sound_.RunAhead(machine_, kFullScreenSound);
      view_.ToggleFullscreen();
    }
    if (key == SDLK_PLUS || key == SDLK_KP_PLUS || key == SDLK_EQUALS) ChangeVolume(+kVolumeStep);
    if (key == SDLK_MINUS || key == SDLK_KP_MINUS) ChangeVolume(-kVolumeStep);
  }

 private:
  static constexpr int kVolumeStep = 10;
  static constexpr machine::Clocks kFullScreenSound = machine::kPitHz / 4;

  void TogglePause() {
    sound_.SetPaused(!sound_.Paused());
    if (sound_.Paused()) {
      std::fprintf(stderr, "brontile: paused at %.3f s; P resumes\n", Seconds(machine_.Now()));
      view_.SetTitle("brontile (paused)");
    } else {
      std::fprintf(stderr, "brontile: resumed at %.3f s\n", Seconds(machine_.Now()));
      view_.SetTitle("brontile");
    }
  }

  void SaveShot(uint64_t retrace) {
    if (view_.Shown().rgb.empty()) return;
    std::string error;
    std::string path = SaveFrameShot(view_.Shown(), retrace, error);
    if (path.empty())
      std::fprintf(stderr, "brontile: no screenshot: %s\n", error.c_str());
    else
      std::fprintf(stderr, "brontile: retrace %llu saved to %s\n", static_cast<unsigned long long>(retrace),
                   path.c_str());
  }

  void ChangeVolume(int by) {
    volume_ = std::clamp(volume_ + by, 0, frontend::SdlAudio::kFullVolume);
    sound_.SetVolume(volume_);
    std::fprintf(stderr, "brontile: volume %d %%\n", volume_);
  }

  WindowView& view_;
  frontend::LiveSound& sound_;
  machine::Machine& machine_;
  int volume_ = frontend::SdlAudio::kFullVolume;
};

}  // namespace

int RunWindow(const ShowOptions& options, frontend::TextOutput& trace) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
  std::unique_ptr<WindowView> view =
      WindowView::Open(options.scale, options.fullscreen,
                       options.squarePixels ? PictureShape::kSquarePixels : PictureShape::kMonitor,
                       [] { return interrupted.load(); });
  if (!view) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A stop signal while the window waited to be mapped ends the show
    // before it began, as a quit does.
    return interrupted ? machine::Dos::kBreakExitCode : -1;
  }
  frontend::TextOutput frameLog;
  if (!options.frameLog.empty()) {
    std::string error = frameLog.Open(options.frameLog);
    if (!error.empty()) {
      std::fprintf(stderr, "brontile: %s\n", error.c_str());
      return kExitWriteFailed;
    }
    std::fprintf(frameLog.Stream(), "retrace\tframe_ms\theard_ms\temulated_ms\n");
  }

  machine::MachineConfig config;
  config.environment = ShowEnvironment();
  machine::StandardPc pc(config);

  if (trace.Stream()) pc.machine.Bus().SetTrace(trace.Stream());
  MissingCardNotice missingCard(config.environment);

  frontend::LiveSound sound;
  std::string audioError = sound.Open();
  if (!audioError.empty()) std::fprintf(stderr, "brontile: no sound: %s\n", audioError.c_str());
  pc.card.SetSink(&sound);

  frontend::FramesAwaitingSound<machine::Frame> frames;
  pc.vga.SetFrameListener([&](uint64_t n, const machine::Frame& frame) { frames.Add(n, frame); });

  WindowControls controls(*view, sound, pc.machine);
  uint64_t shownRetrace = 0;
  pc.machine.Start(platform::AsProgram(ShowMain));
  sound.RunProgram(pc.machine, [&] {
    if (interrupted || !trace.Failure().empty() || !frameLog.Failure().empty()) controls.Quit();
    missingCard.Check(pc.machine.Bus());
    SDL_Event event;
    while (SDL_PollEvent(&event)) controls.Handle(event, shownRetrace);
    // The picture stops with the key, the sound within the device's buffer.
    if (sound.Paused()) return;
    machine::Clocks heard = sound.HeardTime(pc.machine);
    std::optional<frontend::FramesAwaitingSound<machine::Frame>::Retrace> due = frames.TakeDue(heard);
    if (!due) return;
    view->Show(*due->picture);
    shownRetrace = due->number;
    if (frameLog.Stream()) {
      std::fprintf(frameLog.Stream(), "%llu\t%.3f\t%.3f\t%.3f\n", static_cast<unsigned long long>(due->number),
                   Seconds(due->time) * 1000, Seconds(heard) * 1000, Seconds(pc.machine.Now()) * 1000);
      // Line by line, for whoever follows the run as it goes.
      std::fflush(frameLog.Stream());
    }
  });
  const machine::ProgramResult& result = pc.machine.Result();
  pc.machine.Bus().SetTrace(nullptr);
  view.reset();
  if (sound.IsOpen() && sound.Underruns() > 0)
    std::fprintf(stderr, "brontile: %llu sound underruns\n", static_cast<unsigned long long>(sound.Underruns()));
  if (result.reason == machine::StopReason::kFault)
    std::fprintf(stderr, "brontile: the virtual PC stopped: %s\n", result.fault.c_str());
  missingCard.Check(pc.machine.Bus());
  std::string failure = trace.Close();
  if (failure.empty()) failure = frameLog.Close();
  if (!failure.empty()) {
    std::fprintf(stderr, "brontile: %s; the show stopped there\n", failure.c_str());
    return kExitWriteFailed;
  }
  return result.exitCode;
}
