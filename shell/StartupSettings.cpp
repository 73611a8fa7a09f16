/*
 * Registers three components by name and defines their start hooks, each a single assignment or
 * call. Two write to the application's settings in onStart, and the third starts analytics in
 * onCreate.
 */
#include "shell/StartupSettings.h"

#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"
#include "engine/sdk/Analytics.h"

namespace {

// Nothing reads these constants: initialising them performs the registration, so it happens
// without a caller, and maybe_unused keeps the unread names from raising warnings.
[[maybe_unused]] const auto kKeepAwake = engine::registerComponent<KeepScreenAwake>(
    "KeepScreenAwake",
    [](auto& t) { t.doc("Keeps the screen from sleeping while the game runs."); });
[[maybe_unused]] const auto kFrameRate =
    engine::registerComponent<UnlockFrameRate>("UnlockFrameRate", [](auto& t) {
      t.doc("Sets the frame-rate target at the first frame.");
      t.field("Mobile_targetFrameRate", &UnlockFrameRate::Mobile_targetFrameRate).unit("fps");
    });
[[maybe_unused]] const auto kGa = engine::registerComponent<GA>(
    "GA", [](auto& t) { t.doc("Starts usage analytics at the first frame."); });

}  // namespace

void KeepScreenAwake::onStart() {
  engine::application().sleepTimeout = engine::SleepTimeout::NeverSleep;
}

void UnlockFrameRate::onStart() {
  engine::application().targetFrameRate = Mobile_targetFrameRate;
}

void GA::onCreate() {
  engine::analytics::initialize();
}
