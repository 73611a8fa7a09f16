#pragma once
// The window's input as the engine's input source: at the input step it drains SDL's event
// queue through an SdlEventTranslator, acts on what the events ask of the window (quit,
// fullscreen, a new size), opens and closes gamepads as they come and go, and hands the input's
// cursor lock and visibility to SDL when the game changes them.

#include <SDL.h>

#include "engine/input/InputSource.h"
#include "engine/platform/SdlEventTranslator.h"

namespace engine {

class Window;

class SdlInput final : public InputSource {
 public:
  // Sets up `input` for this window: screen size, devices present. Gamepads need SDL's
  // controller subsystem; when it does not start the game plays without them (logged).
  SdlInput(Window& window, Input& input, GamepadSettings gamepad = {});
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void pump(Input& input, const Time& time) override;

  // The window was closed, or the process asked to stop.
  bool quitRequested() const { return quit_; }

  void setMouseAsFinger(bool on);
  void setLockOnClick(bool on) { translator_.setLockOnClick(on); }

 private:
  void handleDevice(const SDL_Event& event, Input& input);
  void openAnyGamepad(Input& input);
  void refreshGeometry(Input& input);
  void applyCursor(const Input& input);

  Window& window_;
  SdlEventTranslator translator_;
  bool controllers_ = false;  // SDL's controller subsystem started
  SDL_GameController* pad_ = nullptr;
  bool quit_ = false;
  bool cursorApplied_ = false;
  CursorLock appliedLock_ = CursorLock::None;
  bool appliedVisible_ = true;
  bool relativeRefused_ = false;  // logged once
};

}  // namespace engine
