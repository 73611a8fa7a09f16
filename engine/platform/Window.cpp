#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace engine {

namespace {

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Without any of these SDL would still start, on a driver that shows nothing. In a browser
// the page is the display.
void requireDisplay() {
#ifndef __EMSCRIPTEN__
  if (envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return;
  throw NoDisplayError("neither DISPLAY nor WAYLAND_DISPLAY is set");
#endif
}

std::string sdlError(std::string_view what) {
  return std::string(what) + ": " + SDL_GetError();
}

void releaseVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last SDL user also lets go of SDL's process-wide state (its session-bus connection).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

Window::Window(const WindowSettings& settings) {
  requireDisplay();
  // The GLES context comes through EGL on X11 too, as the headless one does, so the renderer
  // meets the same GL library either way.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string reason = sdlError("SDL video did not start");
    releaseVideo();
    throw NoDisplayError(reason);
  }
  // A display that fails lets SDL fall through to a driver with no screen; only take one of
  // those when it was asked for.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !envSet("SDL_VIDEODRIVER")) {
    releaseVideo();
    throw NoDisplayError("no display driver started, only SDL's " + std::string(driver) + " one");
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    const std::string reason = sdlError("the window could not be made");
    releaseVideo();
    throw NoDisplayError(reason);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string reason = sdlError("no OpenGL ES 3.0 context");
    SDL_DestroyWindow(window_);
    releaseVideo();
    throw NoDisplayError(reason);
  }
  setVsync(settings.vsync);
}

Window::~Window() {
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  releaseVideo();
}

PixelSize Window::size() const {
  PixelSize s;
  SDL_GetWindowSize(window_, &s.width, &s.height);
  return s;
}

PixelSize Window::drawableSize() const {
  PixelSize s;
  SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  return s;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool Window::setVsync(bool on) {
  const bool done = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  if (done) vsync_ = on;
  return done;
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
}

void Window::keepAwake(bool awake) {
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace engine
