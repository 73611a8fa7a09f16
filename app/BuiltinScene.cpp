/*
 * Builds three objects in code: one with the script manager, a spinning turntable and a beacon
 * that logs the state of the other two. The beacon finds them by path and by singleton, so they
 * must exist by its first report.
 */
#include "app/BuiltinScene.h"

#include "app/DemoComponents.h"

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "shell/ScriptManager.h"
#include "util/RandomHelper.h"

namespace app {

namespace {

// Reports the scene once a second from a timed routine.
class Beacon : public engine::Component {
 public:
  void onStart() override {
    engine::log().info("Beacon: scene '{}' started with {} objects", scene().name(),
                       scene().objectCount());
    startRoutine(report());
  }

 private:
  engine::Routine report() {
    // The wait is what hands control back to the engine; without it this loop would never return.
    // As it comes first, the first report follows a second after the start.
    for (;;) {
      co_await engine::WaitSeconds{1.0f};
      const auto& spinner = *scene().findByPath("Turntable");
      const auto& flags = Umbral::Systems::ScriptManager::Instance();
      engine::log().info(
          "t={:.2f}s frame {}: turntable yaw {:.1f} deg, scripts enabled {}, draw {}",
          engine::time().time(), engine::time().frameCount(),
          spinner.transform().localEulerAngles().y, flags.ScriptEnabledGlobal, draws_.Range(0, 4));
    }
  }
  Quillmark::Helpers::RandomHelper draws_;
};

}  // namespace

void buildBuiltinScene(engine::Scene& scene) {
  scene.createObject("Systems").addComponent<Umbral::Systems::ScriptManager>();
  // Beacon looks this name up and uses the result without a null test, so the two must change
  // together.
  scene.createObject("Turntable").addComponent<Spinner>();
  scene.createObject("Beacon").addComponent<Beacon>();
}

}  // namespace app
