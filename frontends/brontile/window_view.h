// The show's window: shows one frame at a time at 4:3 or in square pixels
// (FitPicture) and draws it again whenever the window needs it (exposed,
// resized, full screen toggled).
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "frontends/brontile/picture_fit.h"
#include "machine/vga/frame.h"

class WindowView {
 public:
  // nullptr when no window can be opened, or when stopped() turned true
  // while the window waited to be mapped.
  static std::unique_ptr<WindowView> Open(int scale, bool fullscreen, PictureShape shape, bool (*stopped)());
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Shows the frame if it differs from the one shown.
  void Show(const machine::Frame& frame);
  const machine::Frame& Shown() const { return shown_; }
  void Redraw();
  void ToggleFullscreen();
  void SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

 private:
  WindowView(SDL_Window* window, SDL_Renderer* renderer, PictureShape shape)
      : window_(window), renderer_(renderer), shape_(shape) {}

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  PictureShape shape_;
  SDL_Texture* texture_ = nullptr;
  machine::Frame shown_;
};
