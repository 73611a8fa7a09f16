/*
 * Drains SDL's event queue into an Input on each pump and keeps the window, one gamepad and the
 * mouse cursor in step with it. An event goes first to the translator, whose answer says what to
 * do to the window, and then to handleDevice, which relies on the translator having seen a removal
 * before it. Once the queue is empty the translator finishes the step, and the cursor state held
 * by the Input goes to SDL if it changed.
 */
#include "engine/platform/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"

namespace engine {

SdlInput::SdlInput(Window& window, Input& input, GamepadSettings gamepad)
    : window_(window), translator_(gamepad) {
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllers_) log().info("No gamepads: {}", SDL_GetError());
  input.setKeyboardPresent(true);
  input.setMousePresent(true);
  input.setTouchSupported(SDL_GetNumTouchDevices() > 0);
  refreshGeometry(input);
  // Pads already plugged in also arrive as device events; this catches them before the first
  // frame's events too, and opening one twice is avoided by the check in handleDevice.
  if (controllers_) openAnyGamepad(input);
}

SdlInput::~SdlInput() {
  if (pad_) SDL_GameControllerClose(pad_);
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::setMouseAsFinger(bool on) {
  translator_.setMouseAsFinger(on);
}

void SdlInput::pump(Input& input, const Time& time) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (translator_.translate(event, input)) {
      case PlatformRequest::Quit:
        quit_ = true;
        break;
      case PlatformRequest::ToggleFullscreen:
        window_.toggleFullscreen();
        break;
      case PlatformRequest::Resized:
        refreshGeometry(input);
        break;
      case PlatformRequest::None:
        break;
    }
    handleDevice(event, input);
  }
  translator_.finishEvents(input, time.unscaledDeltaTime());
  input.setTouchSupported(input.touchSupported() || translator_.mouseAsFinger());
  applyCursor(input);
}

void SdlInput::handleDevice(const SDL_Event& event, Input& input) {
  if (!controllers_) return;
  // One pad is held at a time. A second one plugged in is left alone until the first is removed,
  // when openAnyGamepad finds it.
  if (event.type == SDL_CONTROLLERDEVICEADDED && !pad_) {
    openAnyGamepad(input);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && pad_ && translator_.gamepad() < 0) {
    // The translator has already let go of what the pad held.
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    openAnyGamepad(input);
  }
}

void SdlInput::openAnyGamepad(Input& input) {
  // The first controller that opens sets pad_ and so ends the loop; one that fails to open is
  // passed over for the next index.
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    pad_ = SDL_GameControllerOpen(i);
    if (!pad_) continue;
    // The translator gets the instance id rather than i, because SDL's device indices shift as
    // pads come and go while the id stays with the opened pad.
    translator_.setGamepad(input, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)));
    log().info("Gamepad: {}", SDL_GameControllerName(pad_) ? SDL_GameControllerName(pad_) : "?");
  }
}

void SdlInput::refreshGeometry(Input& input) {
  const PixelSize points = window_.size();
  const PixelSize pixels = window_.drawableSize();
  translator_.setGeometry(input, points.width, points.height, pixels.width, pixels.height);
}

void SdlInput::applyCursor(const Input& input) {
  const CursorLock lock = input.cursorLock();
  const bool visible = input.cursorVisible();
  // The cursorApplied_ test lets the first call through even when the wanted state equals the
  // members' initial values.
  if (cursorApplied_ && lock == appliedLock_ && visible == appliedVisible_) return;
  cursorApplied_ = true;
  appliedLock_ = lock;
  appliedVisible_ = visible;
  if (SDL_SetRelativeMouseMode(lock == CursorLock::Locked ? SDL_TRUE : SDL_FALSE) != 0 &&
      lock == CursorLock::Locked && !relativeRefused_) {
    relativeRefused_ = true;
    log().info("The cursor cannot be locked here: {}", SDL_GetError());
  }
  SDL_SetWindowGrab(window_.handle(), lock == CursorLock::Confined ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace engine
