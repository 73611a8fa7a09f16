#pragma once
// The game's window: an SDL2 window with an OpenGL ES 3.0 context made current on the calling
// thread, so the renderer can draw into it and present to it. Resizable and high-DPI aware:
// sizes in points (the window) and in pixels (the drawable) differ on dense screens, and the
// engine works in pixels.
//
// Making a window where there is no display raises NoDisplayError, so the application can play
// headless instead.

#include <stdexcept>
#include <string>

struct SDL_Window;

namespace engine {

// There is no display to open a window on, or the window or its GL context could not be made.
// what() is "No display: " + reason().
class NoDisplayError : public std::runtime_error {
 public:
  explicit NoDisplayError(const std::string& reason)
      : std::runtime_error("No display: " + reason), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

struct WindowSettings {
  std::string title;
  int width = 1280;  // points
  int height = 720;  // points
  bool vsync = true;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

class Window {
 public:
  // Raises NoDisplayError when neither DISPLAY nor WAYLAND_DISPLAY is set and no video driver
  // is asked for through SDL_VIDEODRIVER, when SDL's video does not start or only its offscreen
  // or dummy driver does (unless asked for), or when the window or the context cannot be made.
  explicit Window(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* handle() const { return window_; }
  PixelSize size() const;          // points
  PixelSize drawableSize() const;  // pixels
  // The display's refresh rate (Hz), 0 when it does not say.
  int refreshRate() const;

  // Swaps wait for the display's refresh while on. Returns whether the driver did as asked.
  bool setVsync(bool on);
  bool vsync() const { return vsync_; }

  // Borderless fullscreen at the desktop's resolution, or back to the window.
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void toggleFullscreen() { setFullscreen(!fullscreen_); }

  // Keeps the screen from dimming or locking while on; off hands it back to the system.
  void keepAwake(bool awake);

  // Shows what was drawn into the default framebuffer.
  void swap();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool vsync_ = false;
  bool fullscreen_ = false;
};

}  // namespace engine
