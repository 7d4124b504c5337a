#include "frontends/brontile/window_view.h"

#include <cstring>

// Last: Xlib's names (None, Bool, Status) are macros.
#include <SDL_syswm.h>

namespace {

// SDL falls back to drivers that draw nowhere when no display answers:
// those are no window.
bool ShowsNothing(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Maps the window on X11 itself, before SDL shows it. SDL 2 maps a window
// and then waits without limit until the server reports it mapped; a window
// manager that is starting up as the request comes can lose it (openbox
// does, given the window some 15 ms after it starts), and the window then
// stays unmapped and the show never begins. Asked again every 50 ms, the
// window manager maps it once it is ready; SDL then finds the window mapped
// and shows it without waiting. A window manager that never maps it (one
// that hangs) is asked until a stop signal comes: false then.
bool MapOnX11(SDL_Window* window, bool (*stopped)()) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(BRONTILE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  while (!stopped()) {
    XMapRaised(display, xwindow);
    XFlush(display);
    for (int look = 0; look < 5 && !stopped(); ++look) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped) return true;
      SDL_Delay(10);
    }
  }
  return false;
#else
  (void)window;
  return !stopped();
#endif
}

}  // namespace

std::unique_ptr<WindowView> WindowView::Open(int scale, bool fullscreen, PictureShape shape, bool (*stopped)()) {
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) return nullptr;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window =
      SDL_CreateWindow("brontile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  if (!window) return nullptr;
  if (!MapOnX11(window, stopped)) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_ShowWindow(window);
  // No vsync: a present that waits for the monitor would hold up the spans
  // that keep the sound device fed.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<WindowView>(new WindowView(window, renderer, shape));
}

WindowView::~WindowView() {
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void WindowView::Show(const machine::Frame& frame) {
  if (frame.width == shown_.width && frame.height == shown_.height && frame.rgb == shown_.rgb) return;
  if (!texture_ || frame.width != shown_.width || frame.height != shown_.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                 frame.height);
    // Each window pixel shows the frame's pixel nearest it: sharp blocks,
    // not a blur.
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  shown_ = frame;
  if (texture_) SDL_UpdateTexture(texture_, nullptr, shown_.rgb.data(), shown_.width * 3);
  Redraw();
}

void WindowView::Redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    PictureRect fit = FitPicture(shown_.width, shown_.height, width, height, shape_);
    SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
}

void WindowView::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}
